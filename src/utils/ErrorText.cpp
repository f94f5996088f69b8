/*
 * Picks the text a user sees for a caught failure by testing its dynamic type, from the
 * application's own types down to plain what(). The exception_ptr form rethrows to recover the
 * object and hands it to the other overload.
 */
#include "utils/ErrorText.h"

#include "services/AppUpdateRequiredException.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PayloadTooLargeException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"

QString errorText(const std::exception &error) {
    if (const auto *plain = dynamic_cast<const PlainError *>(&error))
        return plain->textForm();
    // Their what() is only the type's name: the user reads their message.
    if (const auto *reauth = dynamic_cast<const DrevantReauthRequiredException *>(&error))
        return reauth->message();
    if (const auto *rateLimit = dynamic_cast<const RateLimitException *>(&error))
        return rateLimit->mensagem();
    if (const auto *tooLarge = dynamic_cast<const PayloadTooLargeException *>(&error))
        return tooLarge->message();
    if (const auto *update = dynamic_cast<const AppUpdateRequiredException *>(&error))
        return update->message();
    // what() is read as UTF-8, so messages built with toStdString() keep their accents.
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr &error) {
    try {
        // The pointer must hold an exception; rethrowing a null one is undefined behaviour.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}
