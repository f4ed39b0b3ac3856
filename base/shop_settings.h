#pragma once
// The shop's settings: the [shop] section of viru.ini in the run directory,
// one accessor for every key the program reads and one setter for every key
// it (or the settings window) writes. A new setting is added here and
// nowhere else: its key is named once, in shop_settings.cpp.
//
// Nothing is cached: every read opens the file, so a value written by one
// window (or by hand while the program runs) is seen by the next read
// anywhere. A missing file or key reads as the empty text. Setters take the
// text as the file holds it (flags are "真" for on, anything else for off),
// so what the settings window shows is what it stores. A write that fails
// (the file cannot be replaced, the text cannot be held in GBK) leaves the
// old value and is remembered: all_written() tells whoever wrote a batch.

#include <filesystem>
#include <string>
#include <string_view>

namespace kasvel {

// The text of a flag that is on, and the one the program writes for off.
inline constexpr std::string_view kSettingOn = "真";
inline constexpr std::string_view kSettingOff = "假";

class ShopSettings {
 public:
  // The settings of the run directory `run_dir` (its viru.ini).
  explicit ShopSettings(std::filesystem::path run_dir);

  const std::filesystem::path& file() const { return m_file; }
  // False once a setter of this object failed to store its value.
  bool all_written() const { return !m_write_failed; }

  // ----- the shop -----
  std::string shop_name() const;                       // "Name"
  void set_shop_name(std::string_view text) const;
  std::string shop_address() const;                    // "Shop address"
  void set_shop_address(std::string_view text) const;
  std::string service_phone() const;                   // "Customer service phone"
  void set_service_phone(std::string_view text) const;
  std::string joining_hotline() const;                 // "Joining hot line"
  void set_joining_hotline(std::string_view text) const;
  // The three custom lines of a ticket's foot, `n` from 1 to 3
  // ("Custom content1" … "Custom content3").
  std::string custom_content(int n) const;
  void set_custom_content(int n, std::string_view text) const;
  // Picture files (in the run directory) of the online transfer codes.
  std::string alipay_picture() const;                  // "Alipay two-dimensional code"
  void set_alipay_picture(std::string_view text) const;
  std::string wechat_picture() const;                  // "Micro channel two-dimensional code"
  void set_wechat_picture(std::string_view text) const;
  // The page of the login's announcement ("Announcement page"); a default
  // while missing or empty.
  std::string announcement_page() const;
  void set_announcement_page(std::string_view text) const;
  // The maker's other pages and files, each with a default while missing or
  // empty: the notes on the latest version ("Update notes page", plain GBK
  // text), a text file holding the address of the release archive ("Update
  // address file"), a page to download the release by hand ("Backup
  // download page"), and where the about window's QR picture leads ("Phone
  // app address").
  std::string update_notes_page() const;
  std::string update_address_file() const;
  std::string backup_download_page() const;
  std::string phone_app_page() const;
  void set_update_notes_page(std::string_view text) const;
  void set_update_address_file(std::string_view text) const;
  void set_backup_download_page(std::string_view text) const;
  void set_phone_app_page(std::string_view text) const;
  // The public Ed25519 key release archives are checked against, as base64
  // of its 32 raw bytes ("Update public key"); empty accepts no archive.
  std::string update_public_key() const;
  void set_update_public_key(std::string_view text) const;
  // The parcel tracking service, scheme and host in front of its paths
  // ("Parcel tracking address"); a default while missing or empty.
  std::string parcel_tracking_address() const;
  void set_parcel_tracking_address(std::string_view text) const;

  // ----- login and databases -----
  std::string last_account() const;                    // "Name text"
  void set_last_account(std::string_view text) const;
  bool remote_mode() const;                            // "Console"
  void set_remote_mode(std::string_view text) const;
  // "Remote server address": 127.0.0.1 while missing or empty.
  std::string remote_server_address() const;
  void set_remote_server_address(std::string_view text) const;
  std::string store_database() const;                  // "Name word"
  void set_store_database(std::string_view text) const;
  std::string shop_database() const;                   // "Is word"
  void set_shop_database(std::string_view text) const;
  // The web shop's address, in front of its goods pictures' paths ("Http").
  std::string shop_web_address() const;
  void set_shop_web_address(std::string_view text) const;
  // The mail domain after "@" of the e-mail a web user registration
  // proposes from the account name ("Web user mail domain"); a default
  // while missing or empty.
  std::string web_user_mail_domain() const;
  void set_web_user_mail_domain(std::string_view text) const;
  // The markers around the two halves of the remote password in httpso.sxs
  // ("Remote password marker A/B/C"), each with a default while missing or
  // empty.
  std::string remote_password_marker_a() const;
  std::string remote_password_marker_b() const;
  std::string remote_password_marker_c() const;
  void set_remote_password_markers(std::string_view a, std::string_view b,
                                   std::string_view c) const;

  // ----- selling -----
  // Points per unit of money ("Numerical 1"), by the leading-number rule.
  double points_ratio() const;
  // The ratio as the file holds it, for the settings window.
  std::string points_ratio_text() const;
  void set_points_ratio(std::string_view text) const;
  // The example of the points rule the settings window shows: an amount
  // ("Amount of money") and the points it earns ("Integral"); stored only.
  std::string points_example_amount() const;
  void set_points_example_amount(std::string_view text) const;
  std::string points_example_points() const;
  void set_points_example_points(std::string_view text) const;
  // The category whose goods need the buyer's customs data ("sfzyzfl"), and
  // whether the customs window asks for them ("sfzyz").
  std::string customs_category() const;
  void set_customs_category(std::string_view text) const;
  bool customs_id_on() const;
  void set_customs_id(std::string_view text) const;
  // A stored-value card payment earns points too ("HYKKKJJF").
  bool card_payment_earns_points() const;
  void set_card_payment_earns_points(std::string_view text) const;
  // The prefix of generated member card numbers ("Vipname").
  std::string card_number_prefix() const;
  void set_card_number_prefix(std::string_view text) const;
  // Side programs the till starts ("Inventory alarm off", "Notifications of
  // orders").
  bool stock_alarm_on() const;
  void set_stock_alarm(std::string_view text) const;
  bool order_notices_on() const;
  void set_order_notices(std::string_view text) const;
  // The stock level at or below which goods count as short ("Inventory
  // alarm"); stored for the stock-alarm program.
  std::string stock_alarm_level() const;
  void set_stock_alarm_level(std::string_view text) const;
  // The start animation switch ("Flash Pro"); stored only.
  bool start_animation_on() const;
  void set_start_animation(std::string_view text) const;

  // ----- cross-border payment -----
  // The web payment pages ("Alipay to pay", "WeChat payment address") and a
  // second Alipay page ("Alipay to pay too", stored only).
  std::string alipay_page() const;
  void set_alipay_page(std::string_view text) const;
  std::string second_alipay_page() const;
  void set_second_alipay_page(std::string_view text) const;
  std::string wechat_page() const;
  void set_wechat_page(std::string_view text) const;
  // Cross-border payments by the shop's own QR pictures instead of the web
  // pages ("Notif").
  bool offline_qr_payment_on() const;
  void set_offline_qr_payment(std::string_view text) const;
  // The order-synchronisation account and its password ("TBZH", "TBMM"),
  // kept as typed for the synchronisation service; stored only.
  std::string sync_account() const;
  void set_sync_account(std::string_view text) const;
  std::string sync_password() const;
  void set_sync_password(std::string_view text) const;

  // ----- devices -----
  bool ticket_printing_on() const;                     // "Small ticket printing"
  void set_ticket_printing(std::string_view text) const;
  std::string ticket_printer() const;                  // "Small ticket printer1"
  void set_ticket_printer(std::string_view text) const;
  std::string label_printer() const;                   // "Label printer1"
  void set_label_printer(std::string_view text) const;
  bool customer_display_on() const;                    // "Customer display"
  void set_customer_display(std::string_view text) const;
  std::string customer_display_port() const;           // "Customer display COM"
  void set_customer_display_port(std::string_view text) const;
  // A device path that overrides the port number ("Customer display device").
  std::string customer_display_device() const;
  void set_customer_display_device(std::string_view text) const;

 private:
  std::string read(std::string_view key) const;
  std::string read_or(std::string_view key, std::string_view fallback) const;
  bool is_on(std::string_view key) const;
  void write(std::string_view key, std::string_view value) const;

  std::filesystem::path m_file;
  mutable bool m_write_failed = false;
};

}  // namespace kasvel
