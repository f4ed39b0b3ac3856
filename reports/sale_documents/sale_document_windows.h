#pragma once
// Makers of the report windows that work from the till: the delivery note
// of its sale and the order query, whose reprint carries the till's shop
// picture.

namespace kasvel {

struct Services;
class WindowRegistry;

// Adds DeliveryNoteWindow (only from the till) and SalesOrderQueryWindow.
void register_sale_document_windows(WindowRegistry& windows, Services& services);

}  // namespace kasvel
