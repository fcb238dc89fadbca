#pragma once
// How the core asks or tells the user something: the program passes a
// callback that shows its message box; tests and the command-line tool pass
// their own. The core never draws.

#include <functional>
#include <string>

namespace tvx {

enum class UserMessageKind { Information, Warning, Error, Confirmation };
enum class UserMessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

using UserMessageFn = std::function<MessageAnswer(const std::string& text, UserMessageKind kind, UserMessageButtons buttons)>;

// Calls fn when it is set; without a callback an OK box reads as Ok and a
// question as No.
inline MessageAnswer askUser(const UserMessageFn& fn, const std::string& text, UserMessageKind kind,
                          UserMessageButtons buttons = UserMessageButtons::Ok)
{
    if (fn)
        return fn(text, kind, buttons);
    return buttons == UserMessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
}

} // namespace tvx
