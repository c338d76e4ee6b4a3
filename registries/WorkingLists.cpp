#include "WorkingLists.h"

#include "app/Master.h"
#include "data/Dataset.h"

namespace registries {

namespace {

using State = data::Dataset::State;

// Whether the dataset, or any dataset that follows it, holds unsaved work.
bool holdsWork(const data::Dataset* d, const QList<data::Dataset*>& all) {
    if (d->state() != State::Browse && d->state() != State::Inactive)
        return true;
    for (const data::Dataset* x : all)
        if (x != d && x->master() == d && holdsWork(x, all))
            return true;
    return false;
}

bool sameRow(data::Dataset* d, const data::Dataset::Bookmark& kept) {
    if (!d->hasCurrentRow())
        return !kept.isValid();
    const data::Dataset::Bookmark now = d->bookmark();
    return now.columns == kept.columns && now.key == kept.key;
}

} // namespace

void refreshWorkingLists(app::TfrmMaster* master) {
    if (!master || !master->Aziende || !master->Anni)
        return;
    data::Dataset* companies = master->Aziende;
    data::Dataset* years = master->Anni;
    const data::Dataset::Bookmark keptCompany = companies->bookmark();
    const data::Dataset::Bookmark keptYear = years->bookmark();

    // Re-reading moves both queries; a follower would run again on each move
    // and an edit in progress there would be dropped.
    const QList<data::Dataset*> all = master->findChildren<data::Dataset*>();
    QList<QPair<data::Dataset*, data::Dataset*>> followers;
    for (data::Dataset* d : all) {
        if (d == companies || d == years)
            continue;
        if (d->master() == companies || d->master() == years) {
            followers.append(qMakePair(d, d->master()));
            d->setMaster(nullptr);
        }
    }

    for (data::Dataset* d : {companies, years}) {
        if (d->isOpen())
            d->refresh();
        else
            d->open();
    }
    companies->gotoBookmark(keptCompany);
    years->gotoBookmark(keptYear);

    const bool companyMoved = !sameRow(companies, keptCompany);
    const bool yearMoved = companyMoved || !sameRow(years, keptYear);
    for (const auto& [follower, followed] : followers) {
        follower->setMaster(followed);
        const bool moved = followed == companies ? companyMoved : yearMoved;
        if (moved && follower->isOpen() && !holdsWork(follower, all))
            follower->refresh();
    }
}

} // namespace registries
