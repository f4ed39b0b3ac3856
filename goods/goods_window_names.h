#pragma once
// The names by which the goods and inventory windows are opened.

#include <string_view>

namespace kasvel::goods_names {

inline constexpr std::string_view kNewProductWindow = "NewProductWindow";
inline constexpr std::string_view kProductManagerWindow = "ProductManagerWindow";
inline constexpr std::string_view kProductEditWindow = "ProductEditWindow";
inline constexpr std::string_view kBarcodeExportWindow = "BarcodeExportWindow";
inline constexpr std::string_view kProductImportWindow = "ProductImportWindow";
inline constexpr std::string_view kProductExportWindow = "ProductExportWindow";
inline constexpr std::string_view kLabelPrintWindow = "LabelPrintWindow";

}  // namespace kasvel::goods_names
