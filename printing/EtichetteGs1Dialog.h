#pragma once

// The "Etichette GS1" dialog and the command behind it: the lot it prints,
// the symbol, the date, the net quantity on each label, how many labels and
// on which sheet; the choices are remembered in Opzioni.INI (section
// "ETICHETTEGS1"); what cannot be printed is said before anything is
// printed, and the dialog stays open for another choice.

#include "EtichetteGs1.h"

#include <QDialog>
#include <QVariant>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace db {
class Connection;
}

namespace printing {

class TfrmEtichetteGs1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEtichetteGs1(const Gs1Lot& lot, QWidget* parent = nullptr);

    QLabel* lblPartita = nullptr;
    QComboBox* cmbxSimbolo = nullptr;
    QComboBox* cmbxData = nullptr;
    QCheckBox* chkQuantita = nullptr;
    QLineEdit* eQuantita = nullptr;
    QSpinBox* eNumero = nullptr;
    QComboBox* cmbxFoglio = nullptr;
    QLabel* lblAvviso = nullptr; // why the current choices cannot be printed

    Gs1Choices choices() const;
    // Nothing when the quantity is not printed or its text is no number.
    std::optional<db::Decimal> perLabel() const;
    int count() const;
    const Gs1Sheet& sheet() const;
    // The labels' layout once the dialog was accepted.
    const std::optional<Gs1Plan>& plan() const { return m_plan; }
    // Reads and writes the remembered choices.
    void load();
    void save() const;

public slots:
    // Prints only choices that can be printed: otherwise says why and stays.
    void accept() override;

private:
    Gs1Lot m_lot;
    std::optional<Gs1Plan> m_plan;
    // The layout of the current choices, or why there is none.
    std::optional<Gs1Plan> planned(QString* refusal) const;
    void showRefusal();
};

// The whole command for one lot: the lot's own refusals, the dialog, the
// preview.
void StampaEtichetteGs1(const Gs1Lot& lot, QWidget* parent = nullptr);

// The lot with this key as its labels need it, with its description's GTIN
// and its company's name, read in a short transaction of its own; an empty
// lot when there is none. Throws db::Error.
Gs1Lot leggiPartitaGs1(db::Connection& conn, const QVariant& company, const QVariant& year,
                       const QVariant& code);

} // namespace printing
