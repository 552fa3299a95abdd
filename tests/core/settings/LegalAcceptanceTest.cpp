/*
 * Checks the record of which version of the terms and of the order risk notice a user accepted,
 * and when. Acceptances go to a JSON file and are read back through a new object at each step, so
 * only the file carries state from one step to the next. The clock is a field of the fixture that
 * tests move forward between acceptances. Damaged or unreadable files must count as nothing
 * accepted, while a failed write must reach the caller.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/settings/LegalAcceptance.h"
#include "core/util/AtomicFile.h"
#include "support/UnreadableCopies.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

// The explicit UTC keeps expected moments independent of the time zone of the machine that runs
// the tests.
QDateTime Utc(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

class LegalAcceptanceTest : public ::testing::Test {
 protected:
  std::string Folder() const { return dir_.path().toStdString() + "/VelmorinCharts"; }
  std::string Path() const { return Folder() + "/legal_acceptance.json"; }
  // The clock lambda reads now_ when it is called, so setting now_ affects later acceptances. It
  // refers to the fixture, which must outlive the returned object.
  LegalAcceptance Store() const {
    return LegalAcceptance(Path(), [this] { return now_; });
  }
  void WriteFile(const std::string& text) const {
    fs::create_directories(Folder());
    std::ofstream(Path(), std::ios::binary) << text;
  }
  // Throws when the file is missing, which fails the test at once instead of comparing against an
  // empty text.
  std::string FileText() const { return ReadFileIfExists(Path()).value(); }

  QTemporaryDir dir_;
  // The 900 ms tell cutting from rounding: the stored second must be 07, not 08.
  QDateTime now_ = Utc(2026, 11, 2, 10, 15, 7, 900);
};

TEST_F(LegalAcceptanceTest, NoFileMeansNothingAcceptedAndNothingWritten) {
  EXPECT_FALSE(Store().TermsAccepted());
  EXPECT_FALSE(Store().OrderRiskAccepted());
  EXPECT_EQ(Store().Read(), LegalAcceptance::Record());
  // Asking must not create even the folder.
  EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(LegalAcceptanceTest, AcceptingTheTermsWritesTheVersionAndTheWholeSecond) {
  Store().AcceptTerms();
  EXPECT_EQ(FileText(), R"({
  "terms_version": "2026-10-30",
  "terms_accepted_at_utc": "2026-11-02T10:15:07Z",
  "order_risk_version": null,
  "order_risk_accepted_at_utc": null
})");
  // The temporary name replaces the .json extension rather than being added after it.
  EXPECT_FALSE(fs::exists(Folder() + "/legal_acceptance.tmp"));
  EXPECT_TRUE(Store().TermsAccepted());
  EXPECT_FALSE(Store().OrderRiskAccepted());
  EXPECT_EQ(Store().Read().TermsAcceptedAtUtc, Utc(2026, 11, 2, 10, 15, 7));
}

TEST_F(LegalAcceptanceTest, EachAcceptanceKeepsTheOtherOne) {
  Store().AcceptTerms();
  // Rounding these 999 ms up would move the stored moment to the next day.
  now_ = Utc(2026, 12, 24, 23, 59, 59, 999);
  Store().AcceptOrderRisk();
  EXPECT_EQ(FileText(), R"({
  "terms_version": "2026-10-30",
  "terms_accepted_at_utc": "2026-11-02T10:15:07Z",
  "order_risk_version": "2026-10-30",
  "order_risk_accepted_at_utc": "2026-12-24T23:59:59Z"
})");
  EXPECT_TRUE(Store().TermsAccepted());
  EXPECT_TRUE(Store().OrderRiskAccepted());

  now_ = Utc(2027, 1, 5, 8, 0, 0);
  // Accepting again renews the moment of the terms and leaves the other acceptance at its December
  // value.
  Store().AcceptTerms();
  const LegalAcceptance::Record record = Store().Read();
  EXPECT_EQ(record.TermsAcceptedAtUtc, Utc(2027, 1, 5, 8, 0, 0));
  EXPECT_EQ(record.OrderRiskAcceptedAtUtc, Utc(2026, 12, 24, 23, 59, 59));
}

TEST_F(LegalAcceptanceTest, AnEarlierVersionIsNotAcceptedAndIsReplaced) {
  // Acceptance holds for one exact version, so an older text no longer counts and the user has to
  // accept again.
  WriteFile(R"({"terms_version": "2025-01-01", "terms_accepted_at_utc": "2025-01-02T09:00:00Z",
                "order_risk_version": "2025-01-01", "order_risk_accepted_at_utc": null})");
  EXPECT_FALSE(Store().TermsAccepted());
  EXPECT_FALSE(Store().OrderRiskAccepted());
  Store().AcceptTerms();
  EXPECT_TRUE(Store().TermsAccepted());
  EXPECT_EQ(Store().Read().OrderRiskVersion, "2025-01-01");  // kept, still stale
  EXPECT_FALSE(Store().OrderRiskAccepted());
}

TEST_F(LegalAcceptanceTest, ADamagedFileMeansNothingAcceptedUntilTheNextAcceptance) {
  // In the first case the closing brace is missing. The order risk version in it looks valid, but
  // nothing is taken from a file that does not parse as a whole.
  const char* damaged[] = {
      R"({"terms_version": 20261030, "order_risk_version": "2026-10-30")",  // malformed
      R"({"terms_version": 20261030})",                                     // wrong kind
      R"(["2026-10-30"])",
      "null",
      "",
      "\xff\xfe{",
  };
  for (const char* text : damaged) {
    WriteFile(text);
    EXPECT_FALSE(Store().TermsAccepted()) << text;
    EXPECT_EQ(Store().Read(), LegalAcceptance::Record()) << text;
  }
  // What does not parse as an object is kept aside before an acceptance replaces it.
  std::vector<std::string> kept = {damaged[0], damaged[2], damaged[3], damaged[4], damaged[5]};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(test::UnreadableCopiesOf(Path()), kept);
  Store().AcceptTerms();
  EXPECT_EQ(FileText(), R"({
  "terms_version": "2026-10-30",
  "terms_accepted_at_utc": "2026-11-02T10:15:07Z",
  "order_risk_version": null,
  "order_risk_accepted_at_utc": null
})");
}

TEST_F(LegalAcceptanceTest, AnUnreadableFileMeansNothingAccepted) {
  // Makes reading fail by other means than bad content, without depending on file permissions.
  fs::create_directories(Path());  // a folder where the file should be
  EXPECT_FALSE(Store().TermsAccepted());
  EXPECT_EQ(Store().Read(), LegalAcceptance::Record());
}

TEST_F(LegalAcceptanceTest, AMomentThatIsNoDateReadsAsNoneAndTheVersionAloneDecides) {
  // The moments are information only. A text that is no date and a number both read as none,
  // without undoing the acceptance.
  WriteFile(R"({"terms_version": "2026-10-30", "terms_accepted_at_utc": "ayer por la tarde",
                "order_risk_version": "2026-10-30", "order_risk_accepted_at_utc": 5})");
  const LegalAcceptance::Record record = Store().Read();
  EXPECT_EQ(record.TermsAcceptedAtUtc, std::nullopt);
  EXPECT_EQ(record.OrderRiskAcceptedAtUtc, std::nullopt);
  EXPECT_TRUE(Store().TermsAccepted());
  EXPECT_TRUE(Store().OrderRiskAccepted());
}

TEST_F(LegalAcceptanceTest, MomentsWithoutAZoneAreUtcAndOffsetsAreHonoured) {
  struct Case {
    const char* text;
    std::optional<QDateTime> expected;
  };
  // Parsing keeps milliseconds and converts offsets: 11:15:07.250 at +01:00 is 10:15:07.250 in
  // UTC. A date alone means midnight, outer blanks are ignored, and month 13 gives none instead of
  // rolling over into the next year.
  const Case cases[] = {
      {"2026-11-02T10:15:07Z", Utc(2026, 11, 2, 10, 15, 7)},
      {"2026-11-02T10:15:07", Utc(2026, 11, 2, 10, 15, 7)},
      // A moment that does not exist in Madrid's clock must still read as UTC.
      {"2026-03-29T02:30:00", Utc(2026, 3, 29, 2, 30, 0)},
      {"2026-11-02T11:15:07.250+01:00", Utc(2026, 11, 2, 10, 15, 7, 250)},
      {"2026-11-02", Utc(2026, 11, 2, 0, 0, 0)},
      // A blank in place of the T still carries the time; text after a date is no midnight.
      {"2026-11-02 10:15:07", Utc(2026, 11, 2, 10, 15, 7)},
      {"2026-11-02 por la tarde", std::nullopt},
      {"  2026-11-02T10:15:07Z  ", Utc(2026, 11, 2, 10, 15, 7)},
      {"2026-13-02T10:15:07Z", std::nullopt},
      {"", std::nullopt},
      {"mañana", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LegalAcceptance::ParseMoment(c.text), c.expected) << c.text;
  }
  // The offset is in seconds, so 3600 is one hour ahead and 11:15:07 is written as 10:15:07Z.
  EXPECT_EQ(LegalAcceptance::Format(
                QDateTime(QDate(2026, 11, 2), QTime(11, 15, 7), Qt::OffsetFromUTC, 3600)),
            "2026-11-02T10:15:07Z");
  EXPECT_EQ(LegalAcceptance::Format(std::nullopt), std::nullopt);
}

TEST_F(LegalAcceptanceTest, AnotherAcceptanceRewritesAStoredMomentWithItsTime) {
  // Accepting the order risk reads the whole record and writes it again, so a misread moment of
  // the terms would be lost for good. The blank becomes a T and the missing zone a Z, with
  // 18:40:05 kept.
  WriteFile(R"({"terms_version": "2026-10-30", "terms_accepted_at_utc": "2026-10-31 18:40:05"})");
  Store().AcceptOrderRisk();
  EXPECT_NE(FileText().find(R"("terms_accepted_at_utc": "2026-10-31T18:40:05Z")"),
            std::string::npos)
      << FileText();
}

TEST_F(LegalAcceptanceTest, AFailedWriteReachesTheCallerAndKeepsThePreviousFile) {
  Store().AcceptTerms();
  const std::string before = FileText();
  fs::create_directories(Folder() + "/legal_acceptance.tmp");  // the temporary file cannot open
  // The new text goes to the temporary file first, so a failure at that point leaves the real file
  // untouched.
  EXPECT_THROW(Store().AcceptOrderRisk(), FileError);
  EXPECT_EQ(FileText(), before);

  const std::string blocked = dir_.path().toStdString() + "/file";
  std::ofstream(blocked) << "x";  // a file where the folder should be
  // The parent of this path is a regular file, so the folder cannot be created and the failure
  // comes before any file is opened.
  LegalAcceptance nowhere(blocked + "/legal_acceptance.json");
  EXPECT_THROW(nowhere.AcceptTerms(), FileError);
}

}  // namespace
}  // namespace vc::core
