#pragma once
// How the core asks or tells the user something: the program passes a
// callback that shows its message box; tests and the command-line tool pass
// their own. The core never draws.

#include <functional>
#include <string>

namespace tvx {

enum class TMsgKind { Information, Warning, Error, Confirmation };
enum class TMsgButtons { Ok, YesNo };
enum class TMsgAnswer { Ok, Yes, No };

using TUserMessageFn = std::function<TMsgAnswer(const std::string& text, TMsgKind kind, TMsgButtons buttons)>;

// Calls fn when it is set; without a callback an OK box reads as Ok and a
// question as No.
inline TMsgAnswer AskUser(const TUserMessageFn& fn, const std::string& text, TMsgKind kind,
                          TMsgButtons buttons = TMsgButtons::Ok)
{
    if (fn)
        return fn(text, kind, buttons);
    return buttons == TMsgButtons::Ok ? TMsgAnswer::Ok : TMsgAnswer::No;
}

} // namespace tvx
