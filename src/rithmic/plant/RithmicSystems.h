#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace vc::rithmic {

// Reads the system names a gateway accepts out of its refusal of a login, corrects a configured
// name that differs from one of them only in letter case or surrounding blanks, and otherwise
// says, in Spanish, which names come close. Texts are UTF-8; lengths and distances count UTF-16
// units. Every function may run on any thread.
class RithmicSystems {
 public:
  RithmicSystems() = delete;

  // The names between single quotes in the list the refusal gives; empty without that list.
  static std::vector<std::string> ValidFromError(const std::string& text);
  // The first valid name equal to the trimmed configured one, ignoring letter case.
  static std::optional<std::string> Resolve(const std::string& configured,
                                            const std::vector<std::string>& valid_names);
  // Up to five valid names at least 0.4 similar to the trimmed configured one, the most similar
  // first; equally similar ones keep their order.
  static std::vector<std::string> CloseMatches(const std::string& configured,
                                               const std::vector<std::string>& valid_names);
  // The name to log in with after the gateway refused the configured one: the valid name Resolve
  // picks from the refusal's list, logged at Info as a correction. Throws the refusal again when
  // it lists no name, and InvalidOperationError with NotFoundMessage, the refusal nested inside,
  // when Resolve finds none.
  static std::string CorrectAfterRefusal(const std::string& configured, std::exception_ptr refusal);
  // The text shown when Resolve finds nothing.
  static std::string NotFoundMessage(const std::string& configured,
                                     const std::vector<std::string>& valid_names);
  // 1 minus the edit distance of the lower-cased texts over the longer length; 1 for two empty
  // texts.
  static double Similarity(const std::string& a, const std::string& b);
  // Levenshtein distance.
  static int EditDistance(const std::string& a, const std::string& b);
};

}  // namespace vc::rithmic
