#pragma once

#include <QDateTime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/Json.h"

namespace vc::core {

// The versions of the legal texts the user must have accepted. Raising one makes the program
// ask again.
struct LegalVersions {
  static constexpr std::string_view Terms = "2026-10-30";
  static constexpr std::string_view OrderRisk = "2026-10-30";
};

// Remembers which version of the terms of use and of the real-order risk notice the user
// accepted, and when, in one small JSON file. Nothing is cached: every call reads the file
// again, so an outside change (or damage) is seen at once. UI thread only.
class LegalAcceptance {
 public:
  static constexpr std::string_view FileName = "legal_acceptance.json";

  using Clock = std::function<QDateTime()>;

  struct Record {
    std::optional<std::string> TermsVersion;
    std::optional<QDateTime> TermsAcceptedAtUtc;
    std::optional<std::string> OrderRiskVersion;
    std::optional<QDateTime> OrderRiskAcceptedAtUtc;
    bool operator==(const Record&) const = default;
  };

  // Without a clock the system's UTC time is used.
  explicit LegalAcceptance(std::string path, Clock clock = {});

  const std::string& Path() const { return path_; }

  bool TermsAccepted() const;
  bool OrderRiskAccepted() const;
  // Store the current version with the clock's time, keeping the other text's fields. Write
  // failures reach the caller; the previous file stays in place unless the final move happened.
  void AcceptTerms() const;
  void AcceptOrderRisk() const;

  // What the file holds; any damage reads as nothing accepted, is logged, and a malformed file is
  // kept aside (SetAsideUnreadable).
  Record Read() const;

  // "2026-11-02T10:15:07Z": the UTC moment in whole seconds, fraction dropped.
  static std::optional<std::string> Format(const std::optional<QDateTime>& moment);
  // A date-time text; one without a zone is taken as UTC. None when it does not parse.
  static std::optional<QDateTime> ParseMoment(const std::string& text);

 private:
  void Write(const Record& record) const;
  static std::optional<std::string> Text(const Json& object, std::string_view key);
  static std::optional<QDateTime> Moment(const Json& object, std::string_view key);

  std::string path_;
  Clock clock_;
};

}  // namespace vc::core
