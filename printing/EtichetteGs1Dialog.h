#pragma once

// The "Etichette GS1" dialog and the command behind it: the symbol, the date,
// the net quantity, how many labels and on which sheet; the choices are
// remembered in Opzioni.INI (section "ETICHETTEGS1"); what cannot be printed
// is said before anything is printed.

#include "EtichetteGs1.h"

#include <QDialog>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace db {
class Connection;
}

namespace printing {

class TfrmEtichetteGs1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEtichetteGs1(QWidget* parent = nullptr);

    QComboBox* cmbxSimbolo = nullptr;
    QComboBox* cmbxData = nullptr;
    QCheckBox* chkQuantita = nullptr;
    QSpinBox* eNumero = nullptr;
    QComboBox* cmbxFoglio = nullptr;

    Gs1Choices choices() const;
    int count() const;
    const Gs1Sheet& sheet() const;
    // Reads and writes the remembered choices.
    void load();
    void save() const;
};

// The whole command for one lot: the dialog, the refusals, the preview.
void StampaEtichetteGs1(const Gs1Lot& lot, QWidget* parent = nullptr);

// The lot with this key as its labels need it, with its description's GTIN
// and its company's name, read in a short transaction of its own; an empty
// lot when there is none. Throws db::Error.
Gs1Lot leggiPartitaGs1(db::Connection& conn, const QVariant& company, const QVariant& year,
                       const QVariant& code);

} // namespace printing
