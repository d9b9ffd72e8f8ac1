# Precompiled headers. A window or test source spends most of its compile in
# the headers of Qt or GoogleTest and the standard library, the same in every
# source of its kind: each kind is compiled into a precompiled header once,
# by the first target of that kind, and every later target of the kind
# reuses it. They hold system, Qt and GoogleTest headers only, so no source
# sees a folder of Kestrix that its CMakeLists.txt does not name.
option(KESTRIX_PRECOMPILED_HEADERS "Compile the Qt, GoogleTest and standard headers once per kind of target" ON)

set(kestrix_standard_headers <algorithm> <cstddef> <cstdint> <filesystem> <functional> <memory>
    <optional> <string> <string_view> <utility> <vector>)
# The Qt classes most window sources include. Qt's umbrella headers would
# make a precompiled header a third larger and every source slower to start.
set(kestrix_qt_headers <QAction> <QApplication> <QDialog> <QDir> <QFileDialog> <QFileInfo>
    <QHeaderView> <QLabel> <QLineEdit> <QMenu> <QMessageBox> <QProgressBar> <QPushButton>
    <QString> <QStringList> <QTableView> <QTreeView>)

# What each kind holds: gtest for the GoogleTest programs, qt_widgets for
# the window, qt_test for its QtTest programs (which take the macros of
# their folder, tests/app: a kind is kept to one folder when its macros
# depend on it).
set(KESTRIX_PRECOMPILED_gtest ${kestrix_standard_headers} <gtest/gtest.h>)
set(KESTRIX_PRECOMPILED_qt_widgets ${kestrix_standard_headers} ${kestrix_qt_headers})
set(KESTRIX_PRECOMPILED_qt_test ${kestrix_standard_headers} ${kestrix_qt_headers} <QtTest>)

# GCC 12 takes the standard library's code from a precompiled header as the
# program's own, not a system header's, and so tells the false alarms of its
# bounds checks about std::string's inlined copies (operator+, moves), which
# it keeps quiet about in system headers. The tests are spared them; the
# programs keep every check (the core folders and the command line have no
# precompiled header, as their sources gain little from one).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(kestrix_string_false_alarms -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  set(KESTRIX_PRECOMPILED_OPTIONS_gtest ${kestrix_string_false_alarms})
  set(KESTRIX_PRECOMPILED_OPTIONS_qt_test ${kestrix_string_false_alarms})
endif()

# kestrix_precompiled_headers(TARGET KIND): TARGET compiles with the
# precompiled headers of KIND. The first target of a kind builds them, so it
# must be one whose macros every later target of the kind defines alike (a
# macro of its own, such as a Qt module's, makes the header unusable to
# targets without it, which GCC tells with -Winvalid-pch).
function(kestrix_precompiled_headers target kind)
  if(NOT KESTRIX_PRECOMPILED_HEADERS)
    return()
  endif()
  if(NOT DEFINED KESTRIX_PRECOMPILED_${kind})
    message(FATAL_ERROR "No precompiled headers of kind ${kind}")
  endif()
  target_compile_options(${target} PRIVATE ${KESTRIX_PRECOMPILED_OPTIONS_${kind}})
  get_property(builder GLOBAL PROPERTY KESTRIX_PRECOMPILED_BUILDER_${kind})
  if(builder)
    target_precompile_headers(${target} REUSE_FROM ${builder})
  else()
    target_precompile_headers(${target} PRIVATE ${KESTRIX_PRECOMPILED_${kind}})
    set_property(GLOBAL PROPERTY KESTRIX_PRECOMPILED_BUILDER_${kind} ${target})
  endif()
endfunction()
