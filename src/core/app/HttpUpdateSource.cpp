/*
 * Reads a channel's manifest from the update server and downloads the installer it names. The
 * constructor fixes the base address, channel and time limit, and the const methods build their
 * URLs from these. ReadManifest turns the failures it expects into an empty result, while
 * StageInstaller reports them by exception: it streams the file through Download, then accepts it
 * only if its SHA-256 matches the manifest.
 */
#include "core/app/HttpUpdateSource.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/app/BuildStamp.h"
#include "core/app/UpdateChannels.h"
#include "core/app/UpdatePlatforms.h"
#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/FileStreams.h"

namespace vc::core {
namespace {

constexpr std::string_view kDownloadFailed = "No se pudo descargar el instalador: ";
constexpr std::string_view kDigestMismatch =
    "El instalador descargado no coincide con el publicado. Reintenta en unos minutos.";

// Every character outside A-Z, a-z, 0-9 and "-._~" as %XX of its UTF-8 bytes.
std::string Escaped(std::string_view name) {
  return QUrl::toPercentEncoding(
             QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
      .toStdString();
}

// The address as the log may show it: without user name or password.
std::string Shown(std::string_view url) {
  return QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())))
      .toDisplayString(QUrl::RemoveUserInfo)
      .toStdString();
}

}  // namespace

std::string HttpUpdateSource::DefaultBaseUrl() { return VC_UPDATES_BASE_URL; }

// allowed_ is computed from base_url_, and members are initialised in the order of their
// declaration, so base_url_ must stay declared before allowed_.
HttpUpdateSource::HttpUpdateSource(std::shared_ptr<HttpClient> client,
                                   std::string_view base_address, std::string_view channel,
                                   std::optional<std::string_view> platform_folder,
                                   std::chrono::milliseconds manifest_timeout)
    : client_(std::move(client)),
      base_url_(UpdatePlatforms::UrlIn(base_address,
                                       platform_folder.value_or(UpdatePlatforms::CurrentFolder))),
      channel_(UpdateChannels::Normalize(channel)),
      manifest_timeout_(manifest_timeout),
      allowed_(IsSecureOrLoopback(base_url_)) {
  // A refused address does not fail construction: the object stays usable and ReadManifest simply
  // gives none.
  if (!allowed_) {
    AppLog::Warning("Servidor de actualizaciones no usado: la direccion debe ser https: " +
                    Shown(base_url_));
  }
}

std::string HttpUpdateSource::UnavailableMessage() const {
  return "No se pudo leer el servidor de actualizaciones. Comprueba la conexión a internet.";
}

std::optional<UpdateManifest> HttpUpdateSource::ReadManifest() const {
  // Returns before any request is made.
  if (!allowed_) return std::nullopt;
  const std::string url = base_url_ + "/" + channel_ + "/" + std::string(UpdateManifest::FileName);
  try {
    // SecureOnly is set on the request too, because the check in the constructor sees only the
    // base address and not where a redirect leads.
    const std::unique_ptr<HttpResponse> response =
        client_->Get(url, {.Timeout = manifest_timeout_, .SecureOnly = true});
    // A refused status, a failed request, a cancelled one and a malformed manifest all end the
    // same way: the caller sees no manifest and shows UnavailableMessage.
    if (!response->IsSuccess()) return std::nullopt;
    return UpdateManifest::Parse(response->ReadText());
  } catch (const HttpRequestError&) {
    return std::nullopt;
  } catch (const OperationCanceledError&) {
    return std::nullopt;
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

std::string HttpUpdateSource::StageInstaller(const UpdateManifest& manifest,
                                             const std::string& staging_folder,
                                             const UpdateProgress& progress,
                                             std::stop_token cancellation) const {
  // Stands outside the try, so a failure to create the folder reaches the caller as it is, not as
  // an InstallerCopyException.
  std::filesystem::create_directories(staging_folder);
  const std::string target =
      (std::filesystem::path(staging_folder) / manifest.InstallerFileName).string();
  // Only the file name is escaped, since escaping would also turn the "/" separators into %2F. A
  // name such as "a b.exe" is requested as "a%20b.exe" but saved under its plain name.
  const std::string url =
      base_url_ + "/" + std::string(InstallersFolder) + "/" + Escaped(manifest.InstallerFileName);
  try {
    Download(url, target, progress, std::move(cancellation));
  } catch (const OperationCanceledError&) {
    // Download leaves a partial file behind when it throws, so each handler removes it first.
    // Cancellation is rethrown unchanged so that callers can tell it from a failure.
    TryDelete(target);
    throw;
  } catch (const HttpRequestError& error) {
    TryDelete(target);
    // The user sees the Spanish prefix plus the error's own text; the original exception stays
    // nested for whoever needs the cause.
    std::throw_with_nested(InstallerCopyException(std::string(kDownloadFailed) + error.what()));
  } catch (const std::system_error& error) {
    TryDelete(target);
    std::throw_with_nested(InstallerCopyException(std::string(kDownloadFailed) + error.what()));
  }
  // The digest is taken from the file on disk, so it covers what was really written, including a
  // download that ended early. A file that does not match is deleted, and its path is never
  // returned.
  if (manifest.MatchesDigest(UpdateManifest::Sha256Of(target))) return target;
  TryDelete(target);
  throw InstallerCopyException(std::string(kDigestMismatch));
}

void HttpUpdateSource::Download(const std::string& url, const std::string& target,
                                const UpdateProgress& progress,
                                std::stop_token cancellation) const {
  // No time limit is given here, unlike for the manifest. The token goes to the request as well as
  // to the loop below.
  const std::unique_ptr<HttpResponse> response =
      client_->Get(url, {.SecureOnly = true}, cancellation);
  response->EnsureSuccess();
  // Zero tells the progress callback that the server stated no length; it does not mean an empty
  // file.
  const int64_t total = response->ContentLength().value_or(0);
  OutputFile file(target);
  std::string block(BlockBytes, '\0');
  int64_t copied = 0;
  // A read of zero bytes ends the loop. The count is not compared with the total here;
  // StageInstaller's digest check settles whether the file is complete.
  while (const size_t count = response->Read(block.data(), block.size())) {
    // Checked once per block, before writing, so a block that arrives after the stop request is
    // dropped.
    if (cancellation.stop_requested()) throw OperationCanceledError();
    file.Write(std::string_view(block.data(), count));
    copied += static_cast<int64_t>(count);
    if (progress) progress(copied, total);
  }
  // Closed before returning because StageInstaller goes on to read the file back by its path.
  file.Close();
}

void HttpUpdateSource::TryDelete(const std::string& path) {
  std::error_code ignored;
  // The error_code overload does not throw for file system errors, so a failed delete cannot
  // replace the exception being handled in StageInstaller.
  std::filesystem::remove(path, ignored);
}

}  // namespace vc::core
