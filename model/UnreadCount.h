#pragma once

#include <string>
#include <string_view>

namespace wrenlight {

// Web apps say how much is unread in their page's title. The count is read from it afresh
// whenever the title changes and lives only as long as the page: it is never stored.

// Counts above this are shown as this number and a plus sign ("99+").
inline constexpr int kMostUnreadShown = 99;

// The unread count a page's title starts with, 0 when it shows none: a number in parentheses
// or brackets ("(3) Inbox", "[12] Chat"), or a bare number set off by a middle dot or a
// bullet ("3 · Inbox", "3 • Chat"). "99+" in either form counts as more than 99. A number
// anywhere else ("Inbox (3)", "Top 10"), or a bare one that starts a title of another kind
// ("10 things to do", "404 - Not Found"), is no count.
int unreadCountInTitle(std::string_view title);

// What a badge shows for `count` (above 0): the number, or "99+" above 99.
std::string unreadBadgeLabel(int count);

// The tool tip of an icon whose page has `count` (above 0) unread: "3 unread".
std::string unreadToolTip(int count);

// What follows a menu entry's title for `count`: " (3)" ("Mail (3)"); nothing for 0.
std::string unreadMenuSuffix(int count);

}  // namespace wrenlight
