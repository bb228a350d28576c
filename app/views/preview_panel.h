#pragma once
// The one preview window of the program, the counterpart of the desktop's quick look: it shows
// the file its data source names (an image, the start of a text, else a large icon with the name
// and kind) and follows its data source when asked to reload. While it is shown, one object
// controls it: the focused widget (or one of its parents) that accepts control, else the view
// registered as the fallback (the file table); that object sets the data source and the
// delegate, which sees every key pressed in the window first.
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QKeyEvent;
class QLabel;
class PreviewPanel;

class PreviewPanelDataSource {
public:
    virtual ~PreviewPanelDataSource() = default;
    virtual int numberOfPreviewItemsInPreviewPanel(PreviewPanel& panel) = 0;
    // The file to show at `index`, or an empty URL.
    virtual QUrl previewPanel_previewItemAtIndex(PreviewPanel& panel, int index) = 0;
};

class PreviewPanelDelegate {
public:
    virtual ~PreviewPanelDelegate() = default;
    // True when the delegate took the key; otherwise the panel handles it.
    virtual bool previewPanel_handleEvent(PreviewPanel& panel, QKeyEvent* event) = 0;
};

// The side of a widget that can take control of the panel.
class PreviewPanelController {
public:
    virtual ~PreviewPanelController() = default;
    virtual bool acceptsPreviewPanelControl(PreviewPanel& panel) = 0;
    virtual void beginPreviewPanelControl(PreviewPanel& panel) = 0;
    virtual void endPreviewPanelControl(PreviewPanel& panel) = 0;
};

class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    // The shared panel, made on first use.
    static PreviewPanel* sharedPreviewPanel();
    static bool sharedPreviewPanelExists();
    // Hides the shared panel when it is visible, else shows it as the active window.
    static void toggleSharedPreviewPanel();
    // True exactly when the shared panel exists and is visible; never makes it.
    static bool isSharedPreviewPanelVisible();

    // The controller asked when no focused widget takes control (not owned).
    static void set_fallback_controller(PreviewPanelController* controller, QWidget* widget);
    // Forgets a controller that goes away, and the data source and delegate it set.
    static void release_controller(PreviewPanelController* controller);

    void makeKeyAndOrderFront();
    void orderOut();

    void set_data_source(PreviewPanelDataSource* source) { data_source_ = source; }
    void set_delegate(PreviewPanelDelegate* delegate) { delegate_ = delegate; }
    PreviewPanelDataSource* data_source() const { return data_source_; }
    PreviewPanelDelegate* delegate() const { return delegate_; }

    // Asks the data source again and shows its first item.
    void reloadData();
    int current_preview_item_index() const { return current_index_; }
    QUrl current_preview_item() const { return current_; }
    // How many reloads were asked for (tests).
    int reload_count() const { return reloads_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PreviewPanel();
    void take_control();
    void show_item(const QUrl& url);

    PreviewPanelDataSource* data_source_ = nullptr;
    PreviewPanelDelegate* delegate_ = nullptr;
    PreviewPanelController* controller_ = nullptr;
    QUrl current_;
    int current_index_ = 0;
    int reloads_ = 0;
    QLabel* image_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* caption_ = nullptr;
};
