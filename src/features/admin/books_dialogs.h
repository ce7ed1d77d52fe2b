#pragma once

#include "features/admin/models/book_models.h"

#include <QWidget>

namespace pagora::state {
class Container;
}
class AdminBooksScreen;
class BookDetailsDialog;
class EditBookDialog;
class RegisterBookDialog;

// The staff catalogue page and its dialogs, wired to the catalogue holders of `c`. Each dialog
// opens over `anchor` and goes with it.
AdminBooksScreen *buildBooksScreen(pagora::state::Container &c);
BookDetailsDialog *openBookDetails(pagora::state::Container &c, QWidget *anchor,
                                   const BookCatalogueEntry &entry);
EditBookDialog *openEditBook(pagora::state::Container &c, QWidget *anchor, const BookCatalogueEntry &entry);
RegisterBookDialog *openRegisterBook(pagora::state::Container &c, QWidget *anchor);
