#pragma once

#include "modules/route/models/StatusVisita.h"

#include <QColor>
#include <QWidget>

#include <optional>

// The outcome pill of a client in a route run: "Pendente", "Visitado", "Com Pedido" or
// "Sem Pedido" in its own tones. A visit without an order shows its justification, when
// there is one, as the pill's tooltip.
class StatusChipWidget : public QWidget {
    Q_OBJECT
public:
    struct Aparencia {
        QString rotulo;
        QColor fundo;
        QColor borda;
        QColor texto;
    };
    // On a dark theme the teal of "Visitado", made for light surfaces, is lightened.
    static Aparencia aparencia(std::optional<StatusVisita> status, bool temaEscuro = false);

    explicit StatusChipWidget(std::optional<StatusVisita> status, std::optional<QString> justificativa = {},
                              QWidget *parent = nullptr);

    QString texto() const { return aparencia_.rotulo; }
    const Aparencia &aparenciaAtual() const { return aparencia_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont fonte() const;

    std::optional<StatusVisita> status_;
    Aparencia aparencia_;
};
