#include "update_job.h"

#include "release_signature.h"
#include "own_program.h"
#include "update_archive.h"

#include <QUrl>

namespace kasvel {
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kMaxAddressBytes = 4096;
constexpr std::int64_t kMaxSignatureBytes = 1024;

UpdateOutcome failed(std::string message,
                     UpdateOutcome::Remedy remedy = UpdateOutcome::Remedy::TryAgain) {
  UpdateOutcome out;
  out.message = std::move(message);
  out.remedy = remedy;
  return out;
}

UpdateOutcome cancelled() {
  UpdateOutcome out;
  out.result = UpdateOutcome::Result::Cancelled;
  return out;
}

std::string download_message(DownloadStatus status) {
  switch (status) {
    case DownloadStatus::CannotOpenUrl:
      return "不能打开该URL!";
    case DownloadStatus::CannotOpenFile:
      return "不能打开本地的文件!";
    case DownloadStatus::ReadError:
      return "读文件出错!";
    case DownloadStatus::WriteError:
      return "写文件出错!";
    case DownloadStatus::Done:
    case DownloadStatus::Cancelled:
      break;
  }
  return {};
}

bool file_exists(const fs::path& file) {
  std::error_code ec;
  return fs::exists(file, ec);
}

// A rename within the run directory; a copy when the rename is refused.
bool move_over(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) return false;
  fs::remove(from, ec);
  return true;
}

}  // namespace

fs::path update_archive_path(const fs::path& run_dir) { return run_dir / "kasvel.zip"; }

fs::path update_partial_path(const fs::path& run_dir) { return run_dir / "kasvel.zip.tmp"; }

QString signature_address(const QString& archive_address) {
  QUrl url(archive_address.trimmed());
  url.setQuery(QString());
  url.setFragment(QString());
  url.setPath(url.path() + ".sig");
  return url.toString();
}

UpdateOutcome run_update(const UpdateJob& job, Processes& processes,
                         const std::atomic<bool>& cancel, const UpdateReport& report) {
  const std::optional<std::string> key = parse_public_key(job.public_key_text);
  if (!key) return failed("没有设置有效的更新公钥，无法校验更新包，请手动更新！");

  const std::optional<QByteArray> address =
      fetch_small_file(job.address_file_url, kMaxAddressBytes, cancel);
  if (cancel) return cancelled();
  const QString archive_url = address ? QString::fromUtf8(*address).trimmed() : QString();
  if (archive_url.isEmpty()) return failed("不能打开该URL!");

  const fs::path archive = update_archive_path(job.run_dir);
  const fs::path partial = update_partial_path(job.run_dir);
  // An archive of an earlier update must not be taken for this one.
  std::error_code ec;
  fs::remove(archive, ec);

  const bool resume = file_exists(partial);
  const DownloadResult download =
      download_with_resume(archive_url, partial, resume, report.progress, cancel);
  if (download.status == DownloadStatus::Cancelled || cancel) return cancelled();
  if (download.status != DownloadStatus::Done) return failed(download_message(download.status));

  report.stage("正在校验更新包，请稍候...");
  const std::optional<QByteArray> signature =
      fetch_small_file(signature_address(archive_url), kMaxSignatureBytes, cancel);
  if (cancel) return cancelled();
  if (!signature) return failed("无法获取更新包的签名，请稍后再试！");
  if (!file_signature_valid(partial, signature->toStdString(), *key)) {
    // Resuming a forged or damaged file would never make it the maker's:
    // the next update starts afresh.
    fs::remove(partial, ec);
    return failed("更新包签名无效，已拒绝安装！");
  }
  if (!move_over(partial, archive)) return failed("不能打开本地的文件!");

  // Everything that can be known before the till is ended: a till ended
  // for an update that cannot go in costs the shop its sales meanwhile.
  if (UnpackResult check = check_update_fits(archive, job.run_dir); !check.ok)
    return failed(check.error, UpdateOutcome::Remedy::ByHand);
  if (cancel) return cancelled();

  if (!end_program(processes, job.run_dir / "kasvel", job.end_grace_ms))
    return failed("主程序无法关闭，请关闭收银程序后重新更新！");

  report.stage("正在解压资源，请稍候...");
  const UnpackResult unpacked = unpack_update(archive, job.run_dir);
  if (!unpacked.ok) {
    // Nothing of the new release stayed: the old till goes on.
    UpdateOutcome out = failed(unpacked.error + "，已恢复原来的程序", UpdateOutcome::Remedy::ByHand);
    out.restart_old_till = true;
    return out;
  }
  UpdateOutcome out;
  out.result = UpdateOutcome::Result::Installed;
  return out;
}

}  // namespace kasvel
