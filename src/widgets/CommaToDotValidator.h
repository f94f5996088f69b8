#pragma once

#include <QValidator>

class QLineEdit;

// Decimal fields of the order screens: a comma typed (the Brazilian decimal mark) becomes a
// point at once, so the text reads as a number. Nothing else is filtered, and a second point is
// not prevented. The caret moves to the end only when a comma was replaced.
class CommaToDotValidator : public QValidator {
    Q_OBJECT
public:
    explicit CommaToDotValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;

    // Installs a validator owned by the field.
    static void attach(QLineEdit *field);
};
