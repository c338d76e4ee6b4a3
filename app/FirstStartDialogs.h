#pragma once

// The two windows of the first start (FirstStart.h): the choice of how to
// begin, and the first company and working year of a new archive.

#include "FirstStart.h"

#include <QDialog>

class QCommandLinkButton;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace app {

class TfrmPrimoAvvio : public QDialog {
    Q_OBJECT
public:
    // `folder`: where the archive will be, shown to the user.
    explicit TfrmPrimoAvvio(const QString& folder, QWidget* parent = nullptr);

    // The way chosen; Cancel when the window was closed otherwise.
    FirstStartChoice choice() const { return m_choice; }

    QCommandLinkButton* btnCrea = nullptr;
    QCommandLinkButton* btnDemo = nullptr;
    QCommandLinkButton* btnEsistente = nullptr;
    QPushButton* btnAnnulla = nullptr;

private:
    void choose(FirstStartChoice choice);

    FirstStartChoice m_choice = FirstStartChoice::Cancel;
};

class TfrmPrimaAzienda : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrimaAzienda(QWidget* parent = nullptr);

    // The company and year typed; OK stays disabled while the name is blank.
    FirstCompany company() const;

    QLineEdit* eRagioneSociale = nullptr;
    QSpinBox* eAnno = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnAnnulla = nullptr;
};

} // namespace app
