#pragma once

// The program's own pictures, drawn in code on a 32 × 32 grid: the banner and
// splash pictures and the navigation bar's item icons.

#include <QIcon>
#include <QPixmap>

namespace workspace::icons {

QPixmap crystal(int size = 32); // the program's mark: a quartz crystal
QPixmap barcode(int size = 32); // an EAN-13 lot code
QPixmap chain(int size = 32);   // the links between lots
QPixmap crate(int size = 32);   // a lot of goods

QIcon aziende();       // a company building
QIcon clienti();       // a customer
QIcon descrizioni();   // a described sheet
QIcon fornitori();     // a supplier's lorry
QIcon partite();       // a lot of goods
QIcon posizioni();     // storage shelves
QIcon tracciabilita(); // a lens over a chain
QIcon richiamo();      // a lot under a warning sign
QIcon aziendaAnno();   // a calendar page
QIcon application();   // the window icon

} // namespace workspace::icons
