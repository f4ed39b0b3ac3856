#include "startup.h"

#include "event_pump.h"
#include "http.h"
#include "local_server.h"
#include "network_state.h"
#include "processes.h"
#include "qt_text.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "texts.h"
#include "version.h"

#include <QByteArray>
#include <QString>

#include <cctype>
#include <vector>

namespace kasvel {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The parts between the dots, a part of digits without its leading zeros.
std::vector<std::string> version_parts(std::string_view version) {
  std::vector<std::string> parts;
  std::string part;
  const auto close = [&] {
    const bool digits = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
      part.erase(0, part.find_first_not_of('0'));
      if (part.empty()) part = "0";
    }
    parts.push_back(part);
    part.clear();
  };
  for (char c : trimmed(version)) {
    if (c == '.') close();
    else part += c;
  }
  close();
  return parts;
}

}  // namespace

UpdateOffer update_offer(std::string_view own_version, std::string_view server_version) {
  if (trimmed(server_version).empty()) return UpdateOffer::NoNews;
  return version_parts(own_version) == version_parts(server_version) ? UpdateOffer::Same
                                                                      : UpdateOffer::Offer;
}

void run_startup(Services& services, const LoginNeeds& needs, StartupView& view) {
  view.set_login_enabled(false);

  // Said on the status line once the start-up is through, instead of a
  // bare "not connected" at the login.
  std::string port_taken;
  if (!services.settings().remote_mode()) {
    switch (local_server_state(services.processes, services.session.run_dir)) {
      case LocalServerState::Absent:
        start_local_server(services);
        break;
      case LocalServerState::PortTaken:
        port_taken = local_port_taken_text(services.session.run_dir);
        break;
      case LocalServerState::Running:
        break;
    }
  }

  // The status line says what happened: a till that could not write its
  // updater cannot be updated from the offer below.
  const bool version_written =
      write_file_atomically(services.session.file("renewo.txt"), kProgramVersion);
  view.show_status(version_written ? "写出版本信息成功，请稍等..." : "写出版本信息失败，请稍等...");
  const bool updater_written = needs.write_updater(services.session.file("renewo"));
  view.show_status(updater_written ? "写出更新器成功，请稍等..." : "写出更新器失败，请稍等...");

  const QByteArray body = services.http.get(qs(services.settings().announcement_page()));
  // The page is UTF-8; what GBK cannot hold becomes "?" as it would on the
  // shop's own code page.
  std::string page = QString::fromUtf8(body).toStdString();
  if (auto zero = page.find('\0'); zero != std::string::npos) page.resize(zero);
  const std::string server_version = text_between(page, "当前服务器版本：", "-");
  view.show_announcement(text_between(page, "在线公告：【", "】-"), server_version);

  pump_pending_input();
  renew_all_connections(services.databases, services.session.run_dir);
  if (DbHandle db = services.databases.store_db.get()) {
    if (!needs.accounts_readable(db)) {
      view.tell_accounts_unreadable();
      return;
    }
  }

  pump_pending_input();
  view.show_ready();

  if (services.network.is_online()) {
    switch (update_offer(kProgramVersion, server_version)) {
      case UpdateOffer::NoNews:
        view.show_status("未能读取更新公告，没有检测更新");
        break;
      case UpdateOffer::Same:
        break;
      case UpdateOffer::Offer:
        view.show_status("系统有更新，最新版本：" + server_version + "，请立即更新！");
        if (view.ask_update(server_version)) {
          services.processes.start_detached(services.session.file("renewo").string(), {});
          services.processes.exit_now();
          return;
        }
        break;
    }
  } else {
    view.show_status("无网络，请连接网络后检测更新！");
  }

  view.finish(port_taken);
}

}  // namespace kasvel
