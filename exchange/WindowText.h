#pragma once

// What the window says of an exchange, on its status line and in its failure box; velanor-cli
// and the series say the same where they report what the window would.
namespace WindowText {
extern const char SuccessStatus[];
extern const char FailureStatus[];
extern const char FailureTitle[];
extern const char FailureText[];
} // namespace WindowText
