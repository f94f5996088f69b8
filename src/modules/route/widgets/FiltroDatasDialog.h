#pragma once

#include "modules/route/widgets/RouteDialog.h"

#include <QDate>

#include <optional>

class QLabel;
class QPushButton;

// "Filtros de Data": works on copies of the history's two dates; only "Aplicar" hands them back.
// The start calendar runs from 1 January 2000 to `limite`, the end one from the start date.
class FiltroDatasDialog : public RouteDialog {
    Q_OBJECT
public:
    FiltroDatasDialog(std::optional<QDate> inicio, std::optional<QDate> fim, QDate hoje, QDate limite,
                      QWidget *parent = nullptr);

    const std::optional<QDate> &inicio() const { return inicio_; }
    const std::optional<QDate> &fim() const { return fim_; }
    // What a date picked in a calendar does.
    void setInicio(std::optional<QDate> data);
    void setFim(std::optional<QDate> data);

private:
    void atualizar();
    // A calendar between the bounds; none when dismissed.
    std::optional<QDate> escolher(const QDate &minimo, const QDate &inicial);
    static QDate calendarioMinimo();

    std::optional<QDate> inicio_;
    std::optional<QDate> fim_;
    QDate hoje_;
    QDate limite_;
    QLabel *inicioLabel_;
    QLabel *fimLabel_;
    QPushButton *removerInicio_;
    QPushButton *removerFim_;
};
