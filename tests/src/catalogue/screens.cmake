# The staff catalogue page and its dialogs, offscreen over a repository in memory.
pagora_add_test(catalogue_admin_books_screen_test LABEL catalogue
  SOURCES admin_books_screen_test.cpp fake_books_repository.h
  LIBS pagora_app_lib widgets_pagora_testsupport pagora_async_testing src_test_common Qt6::Test)

# Dates are checked in a zone east of UTC, where a stored instant's UTC day is not the local one.
pagora_add_test(catalogue_book_dialogs_test LABEL catalogue
  SOURCES book_dialogs_test.cpp fake_books_repository.h
  LIBS pagora_app_lib widgets_pagora_testsupport pagora_async_testing src_test_common Qt6::Test
  ENV TZ=Asia/Kolkata)
