#include "utils/ErrorText.h"

#include "shared/errors/PlainError.h"

QString errorText(const std::exception &error) {
    if (const auto *plain = dynamic_cast<const PlainError *>(&error))
        return plain->textForm();
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}
