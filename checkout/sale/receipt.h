#pragma once
// The receipt of a till sale: the shop's QR picture, the header, one entry
// per cart line, the sums, the member block, the shop's own texts, the
// receipt remark and the customs note; then a short second ticket with the
// order number's QR picture, for finding the order again by scanning it.
//
// The ticket printer is a 58 mm roll: the layout counts widths in GBK bytes
// (a Chinese character is two, as wide as two Latin letters on the ticket).

#include "cart.h"
#include "print_jobs.h"
#include "ticket_layout.h"

#include <QByteArray>

#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

// What a receipt shows of a sale, as the till and the payment window hold it.
struct ReceiptData {
  std::string shop_name;       // [shop] "Name"
  std::string payment_kind;    // "现金", "微信", …
  std::string cashier;
  std::string order_number;
  std::string time;            // the long date-time text
  std::vector<CartLine> lines;
  std::string original_total;  // the sum of "原价" × "数量"
  std::string item_count;      // the number of items
  std::string total_text;      // the till's total, "￥…"
  std::string due;             // the payment window's amounts
  std::string received;
  std::string change;
  TicketMember member;
  std::vector<std::string> shop_footer;
  std::string remark;          // the receipt remark
  std::string customs_phone;   // "" when the sale carries no customs data
};

// The receipt's texts after its head (the shop's QR picture and the lines
// that carry the text below it), in print order; a text holding CR LF prints
// as several lines.
std::vector<std::string> receipt_lines(const ReceiptData& receipt);

// Prints the receipt on [shop] "Small ticket printer1" through `unit`: the
// shop's QR picture, the head, the receipt's lines; then a short second
// ticket with the order number's QR picture. Whether [shop] "Small ticket
// printing" is on is the caller's to ask. False when the receipt could not
// be started. Nothing is reported to the user: a printer that cannot be
// chosen or started prints nothing and the sale still moves on.
bool print_receipt(PrintUnit& unit, const ShopSettings& settings, const ReceiptData& receipt, const QByteArray& shop_qr,
                   const QByteArray& order_qr);

// The item-name wrap of the receipt: the name with CR LF appended when its
// length in GBK bytes (not counting CR LF breaks already in it) is a multiple
// of 12, so that a name filling the ticket's name column exactly is followed
// by an empty line; otherwise the text unchanged. An empty text stays empty,
// and a text wrapped once is not wrapped again.
std::string wrap_receipt_item_name_text(std::string_view text);

// The receipt remark as the texts printed for it, each a piece of at most 16
// GBK bytes followed by CR LF (so an empty line follows every piece). There
// are round(bytes / 16) + 1 pieces, the last ones empty when the remark runs
// out first; a cut never splits a character, and a remark that such cuts
// leave longer than those pieces gets further pieces rather than losing its
// end. An empty remark is one empty piece.
std::vector<std::string> receipt_remark_pieces(std::string_view remark);

}  // namespace kasvel
