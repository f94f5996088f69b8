#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;

// The client's tax regime ("Simples Nacional", "Regime Normal" or none) and its public-body
// mark. Shows what the form passes and reports each choice; writes nothing itself.
class ClienteRegimeTributarioWidget : public QWidget {
    Q_OBJECT
public:
    using RegimeCallback = std::function<void(const std::optional<QString> &)>;
    using FlagCallback = std::function<void(bool)>;

    ClienteRegimeTributarioWidget(RegimeCallback onRegimeChanged, FlagCallback onOrgaoPublicoChanged,
                                  QWidget *parent = nullptr);

    // Shows the values; a regime other than the two entries (any other spelling) shows "Selecione...".
    void setValores(const std::optional<QString> &regime, bool orgaoPublico);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshLook();

    RegimeCallback onRegimeChanged_;
    FlagCallback onOrgaoPublicoChanged_;
    QComboBox *regime_;
    QFrame *orgaoPublicoCard_;
    QLabel *orgaoPublicoIcon_;
    QCheckBox *orgaoPublico_;
};
