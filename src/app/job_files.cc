#include "app/job_files.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/file_dialogs.h"

namespace kestrix::app {

JobFiles::JobFiles(QWidget* parent, JobFileDialogs dialogs) : QWidget(parent), dialogs_(dialogs) {
  InputList = new QListWidget(this);
  InputList->setObjectName(QStringLiteral("JobInputs"));
  InputList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* inputs_caption = new QLabel(QStringLiteral("&Read from:"), this);
  inputs_caption->setBuddy(InputList);
  AddFiles = new QPushButton(QStringLiteral("Add F&iles..."), this);
  AddFiles->setObjectName(QStringLiteral("JobAddFiles"));
  AddFolder = new QPushButton(QStringLiteral("Add Fol&der..."), this);
  AddFolder->setObjectName(QStringLiteral("JobAddFolder"));
  Remove = new QPushButton(QStringLiteral("Re&move"), this);
  Remove->setObjectName(QStringLiteral("JobRemove"));
  for (QPushButton* button : {AddFiles, AddFolder, Remove}) button->setAutoDefault(false);

  Folder = new QLineEdit(this);
  Folder->setObjectName(QStringLiteral("JobFolder"));
  auto* folder_caption = new QLabel(QStringLiteral("&Write into:"), this);
  folder_caption->setBuddy(Folder);
  Browse = new QPushButton(QStringLiteral("&Browse..."), this);
  Browse->setObjectName(QStringLiteral("JobBrowse"));
  Browse->setAutoDefault(false);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(AddFiles);
  buttons->addWidget(AddFolder);
  buttons->addWidget(Remove);
  buttons->addStretch(1);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(inputs_caption, 0, 0, Qt::AlignTop);
  layout->addWidget(InputList, 0, 1);
  layout->addLayout(buttons, 0, 2);
  layout->addWidget(folder_caption, 1, 0);
  layout->addWidget(Folder, 1, 1);
  layout->addWidget(Browse, 1, 2);
  // Room for a few inputs; the rest of the dialog goes to what the run did.
  const int line = InputList->fontMetrics().height() + 2;
  InputList->setMinimumHeight(line * 3);
  InputList->setMaximumHeight(line * 6);

  connect(AddFiles, &QPushButton::clicked, this, [this] {
    if (dialogs_.input_files.Execute()) AddInputs(dialogs_.input_files.FileNames());
  });
  connect(AddFolder, &QPushButton::clicked, this, [this] {
    if (dialogs_.input_folder.Execute()) AddInputs({dialogs_.input_folder.FileName()});
  });
  connect(Remove, &QPushButton::clicked, this, &JobFiles::RemoveSelected);
  connect(Browse, &QPushButton::clicked, this, [this] {
    if (dialogs_.output_folder.Execute()) SetOutputFolder(dialogs_.output_folder.FileName());
  });
  connect(Folder, &QLineEdit::textChanged, this, &JobFiles::Changed);
}

QStringList JobFiles::Inputs() const {
  QStringList paths;
  for (int row = 0; row < InputList->count(); ++row) paths << InputList->item(row)->text();
  return paths;
}

void JobFiles::AddInputs(const QStringList& paths) {
  QStringList had = Inputs();
  for (const QString& path : paths) {
    const QString shown = QDir::toNativeSeparators(path);
    if (path.isEmpty() || had.contains(shown)) continue;
    InputList->addItem(shown);
    had << shown;
  }
  emit Changed();
}

QString JobFiles::OutputFolder() const { return Folder->text().trimmed(); }

void JobFiles::SetOutputFolder(const QString& folder) {
  Folder->setText(QDir::toNativeSeparators(folder));
}

bool JobFiles::Ready() const { return InputList->count() > 0 && !OutputFolder().isEmpty(); }

void JobFiles::RemoveSelected() {
  for (QListWidgetItem* item : InputList->selectedItems()) delete item;
  emit Changed();
}

}  // namespace kestrix::app
