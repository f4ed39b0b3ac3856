/*
 * Reads and writes the [shop] section of viru.ini in a run directory, with getters and setters
 * over a fixed set of keys, all through read_profile and write_profile. Each key text is defined
 * once in the key namespace. Getters come in three kinds: plain text through read, text with a
 * built-in default when the stored text is empty through read_or, and on/off flags through is_on.
 * Every getter goes to the file afresh, with no value cached in the object, and setters write the
 * text exactly as given. A failed write is remembered in m_write_failed rather than returned by
 * the setter.
 */
#include "shop_settings.h"

#include "ini_file.h"
#include "numbers.h"

#include <array>

namespace kasvel {
namespace {

// Every getter and setter of this class uses this one section, so values stored under any other
// section of viru.ini are never seen here.
constexpr std::string_view kSection = "shop";

// Every key of [shop], named once.
namespace key {
// These strings are the key names searched for in the file, not labels: a constant may be renamed
// freely, but changing its text leaves values already stored under the old key unread.
constexpr std::string_view kShopName = "Name";
constexpr std::string_view kShopAddress = "Shop address";
constexpr std::string_view kServicePhone = "Customer service phone";
constexpr std::string_view kJoiningHotline = "Joining hot line";
// The three slots addressed by number through custom_content_key; the array order is the order of
// n from 1 to 3.
constexpr std::array<std::string_view, 3> kCustomContent = {"Custom content1", "Custom content2",
                                                            "Custom content3"};
constexpr std::string_view kAlipayPicture = "Alipay two-dimensional code";
constexpr std::string_view kWechatPicture = "Micro channel two-dimensional code";
constexpr std::string_view kAnnouncementPage = "Announcement page";
constexpr std::string_view kUpdateNotesPage = "Update notes page";
constexpr std::string_view kUpdateAddressFile = "Update address file";
constexpr std::string_view kBackupDownloadPage = "Backup download page";
constexpr std::string_view kPhoneAppPage = "Phone app address";
constexpr std::string_view kUpdatePublicKey = "Update public key";
constexpr std::string_view kParcelTrackingAddress = "Parcel tracking address";
constexpr std::string_view kLastAccount = "Name text";
// One of the nine keys read as a flag through is_on, together with kCustomsId, kCardPaymentPoints,
// kStockAlarm, kOrderNotices, kTicketPrinting, kCustomerDisplay, kStartAnimation and
// kOfflineQrPayment; every other key is read as text.
constexpr std::string_view kRemoteMode = "Console";
constexpr std::string_view kRemoteServerAddress = "Remote server address";
constexpr std::string_view kStoreDatabase = "Name word";
constexpr std::string_view kShopDatabase = "Is word";
constexpr std::string_view kShopWebAddress = "Http";
constexpr std::string_view kWebUserMailDomain = "Web user mail domain";
constexpr std::string_view kMarkerA = "Remote password marker A";
constexpr std::string_view kMarkerB = "Remote password marker B";
constexpr std::string_view kMarkerC = "Remote password marker C";
// Stored as a number text: points_ratio reads it through text_to_number, while points_ratio_text
// returns it unchanged.
constexpr std::string_view kPointsRatio = "Numerical 1";
constexpr std::string_view kCustomsCategory = "sfzyzfl";
constexpr std::string_view kCustomsId = "sfzyz";
constexpr std::string_view kCardPaymentPoints = "HYKKKJJF";
constexpr std::string_view kCardNumberPrefix = "Vipname";
constexpr std::string_view kStockAlarm = "Inventory alarm off";
constexpr std::string_view kOrderNotices = "Notifications of orders";
constexpr std::string_view kTicketPrinting = "Small ticket printing";
constexpr std::string_view kTicketPrinter = "Small ticket printer1";
constexpr std::string_view kLabelPrinter = "Label printer1";
constexpr std::string_view kCustomerDisplay = "Customer display";
constexpr std::string_view kCustomerDisplayPort = "Customer display COM";
constexpr std::string_view kCustomerDisplayDevice = "Customer display device";
constexpr std::string_view kPointsExampleAmount = "Amount of money";
constexpr std::string_view kPointsExamplePoints = "Integral";
constexpr std::string_view kStockAlarmLevel = "Inventory alarm";
constexpr std::string_view kStartAnimation = "Flash Pro";
constexpr std::string_view kAlipayPage = "Alipay to pay";
constexpr std::string_view kSecondAlipayPage = "Alipay to pay too";
constexpr std::string_view kWechatPage = "WeChat payment address";
constexpr std::string_view kOfflineQrPayment = "Notif";
constexpr std::string_view kSyncAccount = "TBZH";
constexpr std::string_view kSyncPassword = "TBMM";
}  // namespace key

// Defaults of the settings of our own layers, for a missing or empty key.
constexpr std::string_view kDefaultAnnouncementPage = "http://127.0.0.1:8088/gonggao.html";
// Used only through read_or, so a getter given one of these never returns an empty text, while
// getters built on read return whatever read_profile yields, empty included.
constexpr std::string_view kDefaultUpdateNotesPage = "http://127.0.0.1:8088/gengxin.txt";
constexpr std::string_view kDefaultUpdateAddressFile = "http://127.0.0.1:8088/xiazai.txt";
constexpr std::string_view kDefaultBackupDownloadPage = "http://127.0.0.1:8088/xiazai.html";
constexpr std::string_view kDefaultPhoneAppPage = "http://127.0.0.1:8088/app.html";
constexpr std::string_view kDefaultParcelTrackingAddress = "http://www.kuaidi100.com";
constexpr std::string_view kDefaultServerAddress = "127.0.0.1";
constexpr std::string_view kDefaultWebUserMailDomain = "qq.com";
// Each marker falls back on its own: a file with marker A set and marker B empty yields the stored
// A together with kDefaultMarkerB.
constexpr std::string_view kDefaultMarkerA = "<k1s>";
constexpr std::string_view kDefaultMarkerB = "||";
constexpr std::string_view kDefaultMarkerC = "</k2s>";

// Clamps the slot number before indexing: n=2 picks index 1, "Custom content2"; n=0 or n=-4 picks
// index 0, and n=7 picks index 2, so the array is never indexed outside its three entries.
std::string_view custom_content_key(int n) {
  return key::kCustomContent[static_cast<std::size_t>(n < 1 ? 0 : n > 3 ? 2 : n - 1)];
}

}  // namespace

// The file is always viru.ini directly inside the given folder; nothing is opened here, so
// building one for a folder without the file succeeds, and the file is first touched by a getter
// or setter.
ShopSettings::ShopSettings(std::filesystem::path run_dir)
    : m_file(std::move(run_dir) / "viru.ini") {}

// Every getter ends here with a fresh read_profile of m_file, so two getters called in a row may
// see different values if the file changes between them.
std::string ShopSettings::read(std::string_view k) const { return read_profile(m_file, kSection, k); }

// Falls back whenever read yields an empty text, so a setter given an empty value brings the
// default back rather than keeping a blank setting.
std::string ShopSettings::read_or(std::string_view k, std::string_view fallback) const {
  std::string value = read(k);
  return value.empty() ? std::string(fallback) : value;
}

// A flag counts as on only when its text is exactly "真".
bool ShopSettings::is_on(std::string_view k) const { return read(k) == kSettingOn; }

// Every setter ends here. Errors are not returned per call: a false from write_profile sets
// m_write_failed, and this method only ever sets it, never clears it. Since write is const, that
// field has to be mutable.
void ShopSettings::write(std::string_view k, std::string_view value) const {
  if (!write_profile(m_file, kSection, k, value)) m_write_failed = true;
}

std::string ShopSettings::shop_name() const { return read(key::kShopName); }
void ShopSettings::set_shop_name(std::string_view t) const { write(key::kShopName, t); }
std::string ShopSettings::shop_address() const { return read(key::kShopAddress); }
void ShopSettings::set_shop_address(std::string_view t) const { write(key::kShopAddress, t); }
std::string ShopSettings::service_phone() const { return read(key::kServicePhone); }
void ShopSettings::set_service_phone(std::string_view t) const { write(key::kServicePhone, t); }
std::string ShopSettings::joining_hotline() const { return read(key::kJoiningHotline); }
void ShopSettings::set_joining_hotline(std::string_view t) const { write(key::kJoiningHotline, t); }
// The same clamping serves set_custom_content below, so an out-of-range n reads and writes slot 1
// or slot 3.
std::string ShopSettings::custom_content(int n) const { return read(custom_content_key(n)); }
void ShopSettings::set_custom_content(int n, std::string_view t) const {
  write(custom_content_key(n), t);
}
std::string ShopSettings::alipay_picture() const { return read(key::kAlipayPicture); }
void ShopSettings::set_alipay_picture(std::string_view t) const { write(key::kAlipayPicture, t); }
std::string ShopSettings::wechat_picture() const { return read(key::kWechatPicture); }
void ShopSettings::set_wechat_picture(std::string_view t) const { write(key::kWechatPicture, t); }
std::string ShopSettings::announcement_page() const {
  return read_or(key::kAnnouncementPage, kDefaultAnnouncementPage);
}
void ShopSettings::set_announcement_page(std::string_view t) const {
  write(key::kAnnouncementPage, t);
}

std::string ShopSettings::update_notes_page() const {
  return read_or(key::kUpdateNotesPage, kDefaultUpdateNotesPage);
}
std::string ShopSettings::update_address_file() const {
  return read_or(key::kUpdateAddressFile, kDefaultUpdateAddressFile);
}
std::string ShopSettings::backup_download_page() const {
  return read_or(key::kBackupDownloadPage, kDefaultBackupDownloadPage);
}
std::string ShopSettings::phone_app_page() const {
  return read_or(key::kPhoneAppPage, kDefaultPhoneAppPage);
}
void ShopSettings::set_update_notes_page(std::string_view t) const {
  write(key::kUpdateNotesPage, t);
}
void ShopSettings::set_update_address_file(std::string_view t) const {
  write(key::kUpdateAddressFile, t);
}
void ShopSettings::set_backup_download_page(std::string_view t) const {
  write(key::kBackupDownloadPage, t);
}
void ShopSettings::set_phone_app_page(std::string_view t) const { write(key::kPhoneAppPage, t); }
// No fallback here, unlike the pages above: an empty stored text comes back empty.
std::string ShopSettings::update_public_key() const { return read(key::kUpdatePublicKey); }
void ShopSettings::set_update_public_key(std::string_view t) const {
  write(key::kUpdatePublicKey, t);
}
std::string ShopSettings::parcel_tracking_address() const {
  return read_or(key::kParcelTrackingAddress, kDefaultParcelTrackingAddress);
}
void ShopSettings::set_parcel_tracking_address(std::string_view t) const {
  write(key::kParcelTrackingAddress, t);
}

std::string ShopSettings::last_account() const { return read(key::kLastAccount); }
void ShopSettings::set_last_account(std::string_view t) const { write(key::kLastAccount, t); }
bool ShopSettings::remote_mode() const { return is_on(key::kRemoteMode); }
// The getter is a flag but this setter takes a text: remote_mode() is true only after exactly the
// kSettingOn text was written, so any other text, "1" included, reads back as false.
void ShopSettings::set_remote_mode(std::string_view t) const { write(key::kRemoteMode, t); }
std::string ShopSettings::remote_server_address() const {
  return read_or(key::kRemoteServerAddress, kDefaultServerAddress);
}
void ShopSettings::set_remote_server_address(std::string_view t) const {
  write(key::kRemoteServerAddress, t);
}
std::string ShopSettings::store_database() const { return read(key::kStoreDatabase); }
void ShopSettings::set_store_database(std::string_view t) const { write(key::kStoreDatabase, t); }
std::string ShopSettings::shop_database() const { return read(key::kShopDatabase); }
void ShopSettings::set_shop_database(std::string_view t) const { write(key::kShopDatabase, t); }
std::string ShopSettings::shop_web_address() const { return read(key::kShopWebAddress); }
void ShopSettings::set_shop_web_address(std::string_view t) const { write(key::kShopWebAddress, t); }
std::string ShopSettings::web_user_mail_domain() const {
  return read_or(key::kWebUserMailDomain, kDefaultWebUserMailDomain);
}
void ShopSettings::set_web_user_mail_domain(std::string_view t) const {
  write(key::kWebUserMailDomain, t);
}
std::string ShopSettings::remote_password_marker_a() const { return read_or(key::kMarkerA, kDefaultMarkerA); }
std::string ShopSettings::remote_password_marker_b() const { return read_or(key::kMarkerB, kDefaultMarkerB); }
std::string ShopSettings::remote_password_marker_c() const { return read_or(key::kMarkerC, kDefaultMarkerC); }
// Three separate writes in the order A, B, C; a failing one does not stop the next, and
// m_write_failed records that at least one failed while the others stay written.
void ShopSettings::set_remote_password_markers(std::string_view a, std::string_view b,
                                               std::string_view c) const {
  write(key::kMarkerA, a);
  write(key::kMarkerB, b);
  write(key::kMarkerC, c);
}

// A stored text without a leading number reads as 0 by text_to_number's rule, while "1.5abc" reads
// as 1.5; points_ratio_text tells an unset ratio from a stored 0.
double ShopSettings::points_ratio() const { return text_to_number(read(key::kPointsRatio)); }
std::string ShopSettings::points_ratio_text() const { return read(key::kPointsRatio); }
// The example amount and points are raw texts under their own keys; nothing in this class ties
// them to the ratio.
std::string ShopSettings::points_example_amount() const { return read(key::kPointsExampleAmount); }
void ShopSettings::set_points_example_amount(std::string_view t) const {
  write(key::kPointsExampleAmount, t);
}
std::string ShopSettings::points_example_points() const { return read(key::kPointsExamplePoints); }
void ShopSettings::set_points_example_points(std::string_view t) const {
  write(key::kPointsExamplePoints, t);
}
void ShopSettings::set_points_ratio(std::string_view t) const { write(key::kPointsRatio, t); }
std::string ShopSettings::customs_category() const { return read(key::kCustomsCategory); }
void ShopSettings::set_customs_category(std::string_view t) const { write(key::kCustomsCategory, t); }
// The flag kCustomsId and the text kCustomsCategory are independent keys; either can be set
// without the other.
bool ShopSettings::customs_id_on() const { return is_on(key::kCustomsId); }
void ShopSettings::set_customs_id(std::string_view t) const { write(key::kCustomsId, t); }
bool ShopSettings::card_payment_earns_points() const { return is_on(key::kCardPaymentPoints); }
void ShopSettings::set_card_payment_earns_points(std::string_view t) const {
  write(key::kCardPaymentPoints, t);
}
std::string ShopSettings::card_number_prefix() const { return read(key::kCardNumberPrefix); }
void ShopSettings::set_card_number_prefix(std::string_view t) const {
  write(key::kCardNumberPrefix, t);
}
// The alarm flag and the alarm level use two different keys; the level is returned as text and not
// converted here.
bool ShopSettings::stock_alarm_on() const { return is_on(key::kStockAlarm); }
void ShopSettings::set_stock_alarm(std::string_view t) const { write(key::kStockAlarm, t); }
bool ShopSettings::order_notices_on() const { return is_on(key::kOrderNotices); }
void ShopSettings::set_order_notices(std::string_view t) const { write(key::kOrderNotices, t); }
std::string ShopSettings::stock_alarm_level() const { return read(key::kStockAlarmLevel); }
void ShopSettings::set_stock_alarm_level(std::string_view t) const {
  write(key::kStockAlarmLevel, t);
}
bool ShopSettings::start_animation_on() const { return is_on(key::kStartAnimation); }
void ShopSettings::set_start_animation(std::string_view t) const { write(key::kStartAnimation, t); }

std::string ShopSettings::alipay_page() const { return read(key::kAlipayPage); }
void ShopSettings::set_alipay_page(std::string_view t) const { write(key::kAlipayPage, t); }
std::string ShopSettings::second_alipay_page() const { return read(key::kSecondAlipayPage); }
void ShopSettings::set_second_alipay_page(std::string_view t) const {
  write(key::kSecondAlipayPage, t);
}
std::string ShopSettings::wechat_page() const { return read(key::kWechatPage); }
void ShopSettings::set_wechat_page(std::string_view t) const { write(key::kWechatPage, t); }
// A flag, unlike the payment pages just above, which are plain texts with no default.
bool ShopSettings::offline_qr_payment_on() const { return is_on(key::kOfflineQrPayment); }
void ShopSettings::set_offline_qr_payment(std::string_view t) const {
  write(key::kOfflineQrPayment, t);
}
std::string ShopSettings::sync_account() const { return read(key::kSyncAccount); }
void ShopSettings::set_sync_account(std::string_view t) const { write(key::kSyncAccount, t); }
std::string ShopSettings::sync_password() const { return read(key::kSyncPassword); }
void ShopSettings::set_sync_password(std::string_view t) const { write(key::kSyncPassword, t); }

// Printing on or off and the printer names are separate keys, so turning printing off keeps the
// chosen printer texts in place.
bool ShopSettings::ticket_printing_on() const { return is_on(key::kTicketPrinting); }
void ShopSettings::set_ticket_printing(std::string_view t) const { write(key::kTicketPrinting, t); }
std::string ShopSettings::ticket_printer() const { return read(key::kTicketPrinter); }
void ShopSettings::set_ticket_printer(std::string_view t) const { write(key::kTicketPrinter, t); }
std::string ShopSettings::label_printer() const { return read(key::kLabelPrinter); }
void ShopSettings::set_label_printer(std::string_view t) const { write(key::kLabelPrinter, t); }
bool ShopSettings::customer_display_on() const { return is_on(key::kCustomerDisplay); }
void ShopSettings::set_customer_display(std::string_view t) const { write(key::kCustomerDisplay, t); }
// The port comes back as stored text; no check such as port_number is applied here.
std::string ShopSettings::customer_display_port() const { return read(key::kCustomerDisplayPort); }
void ShopSettings::set_customer_display_port(std::string_view t) const {
  write(key::kCustomerDisplayPort, t);
}
// No default: an empty stored device text is returned as empty.
std::string ShopSettings::customer_display_device() const {
  return read(key::kCustomerDisplayDevice);
}
void ShopSettings::set_customer_display_device(std::string_view t) const {
  write(key::kCustomerDisplayDevice, t);
}

}  // namespace kasvel
