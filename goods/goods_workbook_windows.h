#pragma once
// How the program reaches the goods import and export windows.

#include "services.h"

class QWidget;

namespace kasvel {

// Adds the makers of ProductImportWindow and ProductExportWindow. Making the
// import window asks for the workbook first and makes nothing when the
// dialog is cancelled. Neither maker checks rights: the entries that open
// them are for administrators, and check that themselves.
void register_goods_workbook_windows(WindowRegistry& windows, Services& services);

// The goods import from the till's menu: administrators only (anyone else
// gets the refusal toast), then the workbook is chosen in an open dialog over
// `from` and, unless cancelled, the import window runs modally with it.
// True when the import window was opened.
bool open_goods_import(Services& services, QWidget* from);

}  // namespace kasvel
