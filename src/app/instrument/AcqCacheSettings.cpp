// The colony cache from the window: its use in scans, clearing it by hand
// or when the plate hotel's scheduler starts, and its text export.

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

#include "app/instrument/AcqForm.h"
#include "devices/hotelwindows/Cytomat.h"
#include "imaging/cache/Caches.h"
#include "platform/Dialogs.h"

namespace zentrel {

void TAcqForm::CheckBoxClick(QCheckBox* Sender) { Settings().Write("Main", Sender->objectName(), Sender->isChecked()); }

void TAcqForm::ReadCheckBox(QCheckBox* Box) { Settings().Load("Main", Box->objectName()); }

void TAcqForm::ClearCacheBtnClick() {
    if (TCache* cache = GlobalCache()) cache->Clean();
}

void TAcqForm::ExportCacheBtnClick() {
    TCache* cache = GlobalCache();
    if (!cache) return;
    const QString path = FileDialog({TFileDialogKind::fdSave, tr("Export Cache"), {}, {},
                                     QStringLiteral("Text (*.txt)"), QStringLiteral("txt")});
    if (!path.isEmpty()) cache->ExportAsText(path);
}

void TAcqForm::CytomatRun() {
    if (ClearCytomatCache->isChecked()) ClearCacheBtnClick();
}

// The hotel's run event comes when its scheduler starts and when it stops;
// only a start clears the cache. Either window may go first.
void TAcqForm::BindCytomat(TCytomat& Hotel) {
    const QPointer<TAcqForm> self(this);
    const QPointer<TCytomat> hotel(&Hotel);
    Hotel.OnRun = [self, hotel] {
        if (self && hotel && hotel->Running()) self->CytomatRun();
    };
}

void TAcqForm::ConnectCacheHandlers() {
    for (QCheckBox* box : {UseCache, ClearCytomatCache})
        connect(box, &QCheckBox::clicked, this, [this, box] { CheckBoxClick(box); });
    connect(ClearCacheBtn, &QPushButton::clicked, this, [this] { ClearCacheBtnClick(); });
    connect(ExportCacheBtn, &QPushButton::clicked, this, [this] { ExportCacheBtnClick(); });
}

}  // namespace zentrel
