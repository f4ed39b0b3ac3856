#pragma once
// Texts the staff windows share.

namespace kasvel {

inline constexpr const char* kOnlyAdministratorGivesRights = "只有管理员才能授予管理员权限！";
inline constexpr const char* kAdministratorNotDeleted = "此帐号为管理员帐号，无法删除！";
// The connection broke while the change was on its way and nothing could
// tell whether it was stored: the user looks before trying again.
inline constexpr const char* kStaffRegistrationUnknown =
    "与数据库的连接中断，无法确认是否已注册。请在“员工总管理”中查看，不要重复注册！";
inline constexpr const char* kStaffChangeUnknown =
    "与数据库的连接中断，无法确认修改是否已保存。请重新打开员工列表查看！";

}  // namespace kasvel
