#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QPropertyAnimation;
class QScrollArea;
class QToolButton;
class QWidget;

// A two-row table of a catalogue card (headings, then values) under a coloured title strip. The
// columns share the width equally, but never get under 120 px: below that every column is 120
// wide, the table scrolls sideways and two arrows over it move it by two columns at a time.
class CarrosselTabela : public QFrame {
    Q_OBJECT
public:
    static constexpr int kLarguraMinima = 120;
    static constexpr int kAnimacaoMs = 300;

    struct Layout {
        double largura = 0; // of each column
        bool rola = false;
    };
    // Columns of `disponivel` px shared by `colunas`.
    static Layout calcularLayout(double disponivel, int colunas);
    // Which arrows a scroll position shows: left past 0.1, right until 0.1 before the end.
    struct Setas {
        bool esquerda = false;
        bool direita = false;
    };
    static Setas calcularSetas(double offset, double maximo);

    // Takes the value cells; with `semSetas` it scrolls when it must but shows no arrows.
    CarrosselTabela(const QString &titulo, const QColor &cor, const QStringList &cabecalhos,
                    const QList<QWidget *> &celulas, bool semSetas = false, QWidget *parent = nullptr);

    int colunas() const { return int(cabecalhos_.size()); }
    Layout layoutAtual() const { return layout_; }
    Setas setas() const { return setas_; }
    QScrollArea *rolagem() const { return rolagem_; }
    QPropertyAnimation *animacao() const { return animacao_; }
    // The arrows' taps: two columns left or right, within the table.
    void rolarEsquerda();
    void rolarDireita();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aplicarLayout();
    void atualizarSetas();
    void rolarPara(int alvo);
    void posicionarSetas();

    QStringList cabecalhos_;
    bool semSetas_;
    QScrollArea *rolagem_ = nullptr;
    QWidget *grade_ = nullptr;
    QToolButton *setaEsquerda_ = nullptr;
    QToolButton *setaDireita_ = nullptr;
    QPropertyAnimation *animacao_ = nullptr;
    Layout layout_;
    Setas setas_;
};
