#pragma once

#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The client's preferred service hours: a start and an end box, each opening a 24-hour time
// picker. Reports "HH:MM-HH:MM" once both times are set, none while one is missing.
class HorarioAtendimentoWidget : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const std::optional<QString> &)>;
    // Asks the user for a time; none when cancelled. Tests may replace the dialog.
    using Picker = std::function<std::optional<QTime>(QWidget *parent, QTime initial)>;

    HorarioAtendimentoWidget(const std::optional<QString> &valor, OnChanged onChanged,
                             QWidget *parent = nullptr);

    // The form's stored value; the boxes are read again only when it differs from the last one.
    void setValor(const std::optional<QString> &valor);
    void setPicker(Picker picker) { picker_ = std::move(picker); }

    std::optional<QTime> inicio() const { return inicio_; }
    std::optional<QTime> fim() const { return fim_; }

    // "Não definido", or the time as HH:MM.
    static QString formatarHorario(const std::optional<QTime> &hora);

protected:
    void changeEvent(QEvent *event) override;

private:
    QPushButton *buildBox(const QString &title, const char *objectName, QLabel *&value, QLabel *&icon);
    void carregarHorarios();
    void selecionarHorarioInicio();
    void selecionarHorarioFim();
    void selecionar(std::optional<QTime> &hora, QTime padrao);
    void notificarMudanca();
    void refresh();

    std::optional<QString> valor_;
    OnChanged onChanged_;
    Picker picker_;
    std::optional<QTime> inicio_;
    std::optional<QTime> fim_;
    QLabel *inicioValue_ = nullptr;
    QLabel *fimValue_ = nullptr;
    QLabel *inicioIcon_ = nullptr;
    QLabel *fimIcon_ = nullptr;
};
