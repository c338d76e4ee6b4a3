#pragma once

// The recall window "Richiamo partita": the user picks a lot and sees at
// once everything it was made from, everything made from it down to every
// sale and scrap with how much of the lot each carries, its mass balance,
// the customers to contact and the stock still holding it. From here the
// lot and its stock are blocked (and unblocked again), the record printed
// and the customers exported for the authority.
//
// Only the blocking commands write; everything else reads. The answer is
// read in one short transaction and kept in memory: no transaction stays
// open while the user looks at it.
//
// Owner and thread: an MDI child of the main window, which must outlive it
// (its connection is the one used); it frees itself on close.

#include "recall/RecallWalk.h"
#include "workspace/Windows.h"
#include "workspace/Workspace.h"

#include <QPointer>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace app {
class TfrmMaster;
}

namespace recall {

// The columns of the window's trees and lists: the figures come right after
// what names the row, so they are in sight without scrolling.
namespace colonne {
enum Valle {
    vLotto,
    vData,
    vOperazione,
    vQuantita,
    vUnita,
    vQuota,
    vCliente,
    vDocumento,
    vDescrizione
};
enum Monte { mLotto, mData, mOperazione, mPresa, mUnita, mFornitore, mDescrizione };
enum Clienti {
    cCliente,
    cVenduta,
    cUnita,
    cQuota,
    cTelefoni,
    cEmail,
    cDocumento,
    cDataDocumento,
    cLotto
};
enum Giacenze { gLotto, gRimasta, gUnita, gQuota, gPosizione, gScadenza, gBloccata, gDescrizione };
} // namespace colonne

class TfrmRichiamo : public QWidget, public workspace::ChildWindow {
    Q_OBJECT
public:
    explicit TfrmRichiamo(workspace::Workspace& owner);
    ~TfrmRichiamo() override;

    QString panelCaption() const override;
    QString panelKeyHint() const override;

    // Choosing a lot with the picker (the ellipsis button, or a double-click
    // on the lot's field); the answer is shown at once.
    void ePartitaButtonClick();
    // A lot code, the lot sheet's EAN-13 or a GS1 label typed or scanned
    // into the lot's field, then Enter: that lot of the working year is
    // recalled (false, after saying so, when there is none).
    bool ePartitaScansione(const QString& text);
    // Reads the recall of this lot of the company's year and shows it; false
    // (and everything emptied) when the lot is not there.
    bool mostraPartita(qint64 company, qint64 year, qint64 code);

    // The commands, each asking for confirmation first.
    void BloccaClick();
    void SbloccaClick();
    void rileggiPartite();
    void StampaClick();
    // "Etichette GS1" of the lot chosen in the stock list.
    void EtichetteClick();
    void EsportaCsvClick();
    // Writes the customers to contact to this file; false, after telling the
    // user, when it cannot be written.
    bool salvaCsv(const QString& path);

    // The answer shown; found is false while no lot is chosen.
    const RecallResult& risultato() const { return m_result; }

    QLineEdit* ePartita = nullptr;
    QToolButton* btnPartita = nullptr;
    QLabel* lblStato = nullptr;   // "BLOCCATA" or "non bloccata", never cut
    QLabel* lblPartita = nullptr; // the chosen lot's description, operation, quantity
    QLabel* lblRisposta = nullptr;
    QPushButton* btnBlocca = nullptr;
    QPushButton* btnSblocca = nullptr;
    QPushButton* btnStampa = nullptr;
    QPushButton* btnEtichette = nullptr;
    QPushButton* btnEsporta = nullptr;

    QGroupBox* gbBilancio = nullptr;
    QLabel* lblIniziale = nullptr;
    QLabel* lblTrasformata = nullptr;
    QLabel* lblVenduta = nullptr;
    QLabel* lblScartata = nullptr;
    QLabel* lblRimasta = nullptr;
    QLabel* lblDifferenza = nullptr;
    QLabel* lblQuota = nullptr; // the chosen lot's quantity in sales, scraps and stock

    QTabWidget* tabAlberi = nullptr;
    QTreeWidget* tvValle = nullptr;
    QTreeWidget* tvMonte = nullptr;
    QTabWidget* tabElenchi = nullptr;
    QTreeWidget* lvClienti = nullptr;
    QTreeWidget* lvGiacenze = nullptr;
    QLabel* lblRegola = nullptr; // the allocation rule, in words

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void mostra();
    void svuota();
    // The chosen lot's code (or description) in its field, or nothing.
    void mostraNomePartita();
    // Reads the chosen lot again (after a command); false when it is gone.
    bool rileggi();
    void erroreArchivio(const QString& what, const std::exception& e);

    QPointer<workspace::Workspace> m_work;
    RecallResult m_result;
    qint64 m_company = 0;
    qint64 m_year = 0;
    qint64 m_code = 0;
    QSplitter* m_splitter = nullptr;
};

// Plugs the recall window into the main window's navigation.
void registerWindows();

} // namespace recall
