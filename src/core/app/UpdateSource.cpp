/*
 * Serves updates from a folder on disk. ReadManifest turns a missing, unreadable or malformed
 * manifest into no value, while StageInstaller reports failures by exception. Staging copies the
 * installer in pieces and then hashes the finished copy, so the path it returns belongs to a file
 * whose digest matched the manifest.
 */
#include "core/app/UpdateSource.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "core/app/UpdateChannels.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "core/util/FileStreams.h"

namespace vc::core {
namespace {

constexpr std::string_view kCopyFailed = "No se pudo copiar el instalador: ";
constexpr std::string_view kDigestMismatch =
    "El instalador copiado no coincide con el publicado (Drive aun puede estar sincronizando). "
    "Reintenta en unos minutos.";

}  // namespace

std::string UpdateSource::Channel() const { return std::string(UpdateChannels::Stable); }

std::string UpdateSource::UnavailableMessage() const {
  return "No se pudo leer la carpeta de actualizaciones (Drive). Comprueba que G: está "
         "disponible.";
}

std::optional<UpdateManifest> UpdateSource::ReadManifest() const {
  try {
    const std::optional<std::string> text =
        ReadFileIfExists((std::filesystem::path(folder_) / UpdateManifest::FileName).string());
    if (!text) return std::nullopt;
    return UpdateManifest::Parse(*text);
  } catch (const std::system_error&) {
    return std::nullopt;
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

// The file name is joined to both folders as given, so the manifest should hold the bare name that
// Parse enforces. Errors from creating the staging folder propagate unwrapped.
std::string UpdateSource::StageInstaller(const UpdateManifest& manifest,
                                         const std::string& staging_folder,
                                         const UpdateProgress& progress,
                                         std::stop_token cancellation) const {
  namespace fs = std::filesystem;
  const std::string source = (fs::path(folder_) / manifest.InstallerFileName).string();
  fs::create_directories(staging_folder);
  const std::string target = (fs::path(staging_folder) / manifest.InstallerFileName).string();
  try {
    InputFile input(source);
    const int64_t length = input.Size();
    OutputFile output(target);
    std::string buffer(CopyBufferBytes, '\0');
    int64_t copied = 0;
    while (const size_t count = input.Read(buffer.data(), buffer.size())) {
      // Asked once for each piece, before it is written, so a stop request waits for at most one
      // buffer.
      if (cancellation.stop_requested()) throw OperationCanceledError();
      output.Write(std::string_view(buffer.data(), count));
      copied += static_cast<int64_t>(count);
      if (progress) progress(copied, length);
    }
    // Closed inside the try, so a std::system_error from closing is wrapped like one from writing,
    // and before Sha256Of opens the same path.
    output.Close();
  } catch (const std::system_error& error) {
    std::throw_with_nested(InstallerCopyException(std::string(kCopyFailed) + error.what()));
  }
  if (manifest.MatchesDigest(UpdateManifest::Sha256Of(target))) return target;
  // Removed so that a copy with the wrong digest does not stay in the staging folder.
  fs::remove(target);
  throw InstallerCopyException(std::string(kDigestMismatch));
}

}  // namespace vc::core
