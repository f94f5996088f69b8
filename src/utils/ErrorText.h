#pragma once

#include <QString>

#include <exception>

// A failure as messages show it: the application's own failures (PlainError) in their text form
// ("Exception: " and the text), the typed failures of the ERP API (re-login needed, rate limit,
// payload too large, update required) their message and never their type's name, any other
// exception its what(), anything else a generic text.
QString errorText(const std::exception_ptr &error);
QString errorText(const std::exception &error);
