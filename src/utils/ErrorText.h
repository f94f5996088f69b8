#pragma once

#include <QString>

#include <exception>

// A failure as messages show it: the application's own failures (PlainError) in their text form
// ("Exception: " and the text), any other exception its what(), anything else a generic text.
QString errorText(const std::exception_ptr &error);
QString errorText(const std::exception &error);
