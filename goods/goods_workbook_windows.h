#pragma once
// How the program reaches the goods import and export windows.

#include "services.h"

namespace kasvel {

// Adds the makers of ProductImportWindow and ProductExportWindow. Making the
// import window asks for the workbook first and makes nothing when the
// dialog is cancelled. Neither maker checks rights: the entries that open
// them are for administrators, and check that themselves.
void register_goods_workbook_windows(WindowRegistry& windows, Services& services);

}  // namespace kasvel
