/*
 * Rewrites commas to points inside validate() and then accepts whatever is there, so no keystroke
 * is refused: "1,5" becomes "1.5" with the caret after it.
 */
#include "widgets/CommaToDotValidator.h"

#include <QLineEdit>

CommaToDotValidator::CommaToDotValidator(QObject *parent)
    : QValidator(parent) {}

QValidator::State CommaToDotValidator::validate(QString &input, int &pos) const {
    if (input.contains(QLatin1Char(','))) {
        input.replace(QLatin1Char(','), QLatin1Char('.'));
        pos = int(input.size());
    }
    return Acceptable;
}

void CommaToDotValidator::attach(QLineEdit *field) {
    field->setValidator(new CommaToDotValidator(field));
}
