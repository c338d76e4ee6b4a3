#include "WorkingLists.h"

#include "app/Master.h"
#include "data/Dataset.h"

namespace registries {

void refreshWorkingLists(app::TfrmMaster* master) {
    if (!master || !master->Aziende || !master->Anni)
        return;
    data::Dataset* companies = master->Aziende;
    data::Dataset* years = master->Anni;
    const data::Dataset::Bookmark keptCompany = companies->bookmark();
    const data::Dataset::Bookmark keptYear = years->bookmark();
    // The windows that follow these lists run again only if the working
    // company or year really changed: reading the same rows again leaves
    // them, and any edit in progress there, alone.
    for (data::Dataset* d : {companies, years}) {
        if (d->isOpen())
            d->refresh();
        else
            d->open();
    }
    companies->gotoBookmark(keptCompany);
    years->gotoBookmark(keptYear);
}

} // namespace registries
