#pragma once
// What a screen reader meets in a window, read through Qt's accessibility interfaces (the same
// ones the AT-SPI bridge serves), so window tests can check it without a bus.
#include <string>
#include <vector>

class QWidget;

namespace corvada::test {

// Walks the accessible tree of window, hidden parts and pages not in front included, and lists
// each control a member can reach or use (focusable, or a button, box or link by its role) that
// has no name or a role that says nothing about it: "QLineEdit newForumID: no name".
std::vector<std::string> accessibilityFaults(QWidget* window);

}  // namespace corvada::test
