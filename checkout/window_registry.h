#pragma once
// The windows that menus, buttons and hot keys of the till open, by class
// name. Each window module registers a maker; an entry whose window is not
// registered opens nothing.

#include <QDialog>

#include <functional>
#include <string>

namespace kasvel {

using WindowMaker = std::function<QDialog*()>;

void register_window(const std::string& name, WindowMaker maker);
bool window_registered(const std::string& name);
// The maker registered for `name` (empty when none); registering an empty
// maker removes the entry.
WindowMaker window_maker(const std::string& name);

// Makes the window and opens it modally (open_modal); returns false when no
// window of that name is registered. The window is deleted after it closes.
bool open_registered_window(const std::string& name);

// Makes the window and shows it without blocking, owned by `owner`.
bool show_registered_window(const std::string& name, QWidget* owner);

// Registers every window the program has (called once by the cashier window).
void register_program_windows();

}  // namespace kasvel
