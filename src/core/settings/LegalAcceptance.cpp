/*
 * Keeps the accepted versions and their moments as four members of one JSON object. Both questions
 * and both accept calls go through Read, and the accept calls then change their own pair of fields
 * and hand the full record to Write. Reading turns each failure it catches into an empty record,
 * while errors from Write travel to the caller. Moments are written in one fixed UTC form but read
 * back leniently.
 */
#include "core/settings/LegalAcceptance.h"

#include <QLocale>
#include <QString>
#include <exception>
#include <utility>

#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/SetAsideUnreadable.h"

namespace vc::core {

namespace {

// Read and Write share these member names; changing one makes acceptances already stored under the
// old name read as missing.
constexpr std::string_view kTermsVersion = "terms_version";
constexpr std::string_view kTermsAcceptedAt = "terms_accepted_at_utc";
constexpr std::string_view kOrderRiskVersion = "order_risk_version";
constexpr std::string_view kOrderRiskAcceptedAt = "order_risk_accepted_at_utc";

QDateTime AsUtc(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

}  // namespace

LegalAcceptance::LegalAcceptance(std::string path, Clock clock)
    : path_(std::move(path)), clock_(std::move(clock)) {
  // Calling an empty std::function throws, so the default is put in here and the accept methods
  // can call the clock unchecked.
  if (!clock_) clock_ = [] { return QDateTime::currentDateTimeUtc(); };
}

// Tests equality, not order: a stored version that is older, newer or missing counts as not
// accepted.
bool LegalAcceptance::TermsAccepted() const { return Read().TermsVersion == LegalVersions::Terms; }

bool LegalAcceptance::OrderRiskAccepted() const {
  return Read().OrderRiskVersion == LegalVersions::OrderRisk;
}

void LegalAcceptance::AcceptTerms() const {
  // The whole file is rewritten, so the other text's fields must be read first. If Read comes back
  // empty because of damage, that other acceptance is gone from the new file as well.
  Record record = Read();
  record.TermsVersion = std::string(LegalVersions::Terms);
  record.TermsAcceptedAtUtc = clock_();
  Write(record);
}

void LegalAcceptance::AcceptOrderRisk() const {
  Record record = Read();
  record.OrderRiskVersion = std::string(LegalVersions::OrderRisk);
  record.OrderRiskAcceptedAtUtc = clock_();
  Write(record);
}

LegalAcceptance::Record LegalAcceptance::Read() const {
  // Whatever goes wrong, the user is simply asked again; a damaged file is kept aside first, as
  // accepting writes over it.
  try {
    const std::optional<std::string> text = ReadFileIfExists(path_);
    // A file that does not exist is the normal first start, so nothing is logged.
    if (!text) return {};
    const Json root = ParseJson(*text);
    if (!root.is_object()) throw JsonError("JSON no válido: no es un objeto");
    // Each field stands alone: a missing member, or a moment that does not parse, empties that
    // field only.
    return {.TermsVersion = Text(root, kTermsVersion),
            .TermsAcceptedAtUtc = Moment(root, kTermsAcceptedAt),
            .OrderRiskVersion = Text(root, kOrderRiskVersion),
            .OrderRiskAcceptedAtUtc = Moment(root, kOrderRiskAcceptedAt)};
  } catch (const JsonError&) {
    AppLog::Warning(
        "La aceptación de las condiciones en " + path_ + " no se puede leer; se vuelve a preguntar",
        std::current_exception());
    SetAsideUnreadable(path_);
    return {};
  } catch (const std::exception&) {
    // Other failures do not show that the content is malformed, so the file stays where it is.
    AppLog::Warning("No se pudo leer la aceptación de las condiciones en " + path_,
                    std::current_exception());
    return {};
  }
}

void LegalAcceptance::Write(const Record& record) const {
  // Absent fields are written as null, so the file has all four members after each write.
  const auto value = [](const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
  };
  Json root = Json::object();
  root[std::string(kTermsVersion)] = value(record.TermsVersion);
  root[std::string(kTermsAcceptedAt)] = value(Format(record.TermsAcceptedAtUtc));
  root[std::string(kOrderRiskVersion)] = value(record.OrderRiskVersion);
  root[std::string(kOrderRiskAcceptedAt)] = value(Format(record.OrderRiskAcceptedAtUtc));
  CreateParentFolders(path_);
  WriteFileAtomically(path_, WriteJson(root, {.Indented = true}),
                      TempSiblingReplacingExtension(path_));
}

std::optional<std::string> LegalAcceptance::Text(const Json& object, std::string_view key) {
  const Json* member = FindMember(object, key);
  return member ? TryString(*member) : std::nullopt;
}

std::optional<QDateTime> LegalAcceptance::Moment(const Json& object, std::string_view key) {
  const std::optional<std::string> text = Text(object, key);
  return text ? ParseMoment(*text) : std::nullopt;
}

std::optional<std::string> LegalAcceptance::Format(const std::optional<QDateTime>& moment) {
  if (!moment || !moment->isValid()) return std::nullopt;
  // The Z is literal text in the pattern, so the conversion must come first: 11:15:07+01:00 is
  // written as 10:15:07Z.
  return moment->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'")).toStdString();
}

std::optional<QDateTime> LegalAcceptance::ParseMoment(const std::string& text) {
  const QString trimmed = QString::fromStdString(text).trimmed();
  if (trimmed.isEmpty()) return std::nullopt;

  // The written form and any other ISO 8601 text, also with a blank in place of the T; a zone,
  // when given, is honoured. Qt reads a date from the first ten characters whatever follows, so
  // only a bare date may take that path: the time after it must not turn into midnight.
  constexpr qsizetype kDateLength = 10;
  // The search ignores case, so a "t" inside a month name also counts as a separator. The ISO
  // parse then fails and the language forms below get their turn, which is why trimmed itself is
  // left unchanged.
  qsizetype separator = trimmed.indexOf(QLatin1Char('T'), 0, Qt::CaseInsensitive);
  if (separator < 0 && trimmed.size() > kDateLength && trimmed[kDateLength] == QLatin1Char(' ')) {
    separator = kDateLength;
  }
  if (separator < 0) {
    const QDate date = QDate::fromString(trimmed, Qt::ISODate);
    if (date.isValid() && trimmed.size() == kDateLength) return AsUtc(date, QTime(0, 0));
  } else {
    QString iso = trimmed;
    iso[separator] = QLatin1Char('T');
    const QStringView time_part = QStringView(iso).mid(separator + 1);
    // Only the part after the separator is searched, because the '-' signs of the date would
    // otherwise pass for a zone offset.
    const bool has_zone = time_part.contains(QLatin1Char('Z'), Qt::CaseInsensitive) ||
                          time_part.contains(QLatin1Char('+')) ||
                          time_part.contains(QLatin1Char('-'));
    // Without a zone Qt would read local time, so a Z is added: "2026-11-02 10:15" is parsed as
    // "2026-11-02T10:15Z".
    const QDateTime parsed =
        QDateTime::fromString(has_zone ? iso : iso + QLatin1Char('Z'), Qt::ISODateWithMs);
    if (parsed.isValid()) return parsed.toUTC();
  }

  // The forms of the user's own language settings, read as UTC.
  const QLocale locale;
  for (const auto format : {QLocale::ShortFormat, QLocale::LongFormat}) {
    // QLocale gives a local date-time; only its date and clock digits are taken over and labelled
    // UTC, without shifting the hour.
    const QDateTime parsed = locale.toDateTime(trimmed, format);
    if (parsed.isValid()) return AsUtc(parsed.date(), parsed.time());
  }
  return std::nullopt;
}

}  // namespace vc::core
