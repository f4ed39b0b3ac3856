#pragma once
// The receipt of a till sale: the shop's QR picture, the header, one entry
// per cart line, the sums, the member block, the shop's own texts, the
// receipt remark and the customs note; then a short second ticket with the
// order number's QR picture, for finding the order again by scanning it.
//
// The ticket printer is a 58 mm roll: the layout counts widths in GBK bytes
// (a Chinese character is two, as wide as two Latin letters on the ticket).

#include "print_jobs.h"

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace kasvel {

class CashierWindow;

// Prints the receipt of the sale in the cart when [shop] "Small ticket
// printing" is "真", on [shop] "Small ticket printer1" through `unit` (the
// payment window's printer unit). `payment` is the payment window: its
// amount boxes "编辑框1" (due), "编辑框2" (received), "编辑框3" (change),
// the payment kind "透明标签2", the remark "小票备注", and the scratch box
// "编辑框6" whose text-changed handler wraps each goods name. A printed
// receipt empties the customs data of the buyer.
//
// Whether or not it prints, the keyboard focus then goes to the payment
// window's "编辑框1" and the cashier window starts the new sale (empty cart,
// new order number). Nothing is reported to the user: a printer that cannot
// be chosen or started prints nothing and the sale still moves on.
void print_receipt(CashierWindow& cashier, QWidget& payment, PrintUnit& unit);

// Sets original_total: the sum over the cart lines of "原价" × "数量", kept
// as a number text between the additions; "" for an empty cart.
void sum_original_total(const CashierWindow& cashier);
// The value of the last sum_original_total; it stays until the next one.
const std::string& original_total();

// The item-name wrap of the receipt: the name with CR LF appended when its
// length in GBK bytes (not counting CR LF breaks already in it) is a multiple
// of 12, so that a name filling the ticket's name column exactly is followed
// by an empty line; otherwise the text unchanged. An empty text stays empty,
// and a text wrapped once is not wrapped again. The payment window's
// text-changed handler of "编辑框6" sets the box to the result when it
// differs (setting it again when equal would raise the handler forever).
std::string wrap_receipt_item_name_text(std::string_view text);

// The receipt remark as the texts printed for it, each a piece of at most 16
// GBK bytes followed by CR LF (so an empty line follows every piece). There
// are round(bytes / 16) + 1 pieces, the last ones empty when the remark runs
// out first; a cut never splits a character, and a remark that such cuts
// leave longer than those pieces gets further pieces rather than losing its
// end. An empty remark is one empty piece.
std::vector<std::string> receipt_remark_pieces(std::string_view remark);

}  // namespace kasvel
