#pragma once

#include "screens/help/tfmhelp.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <string>

namespace orv
{

// The manual: HTML pages in the program folder's "help" folder, one per window with a help
// context number. help/map.txt ("230=main.html" lines, "#" comments) says which page shows a
// context, so numbers can share a page; index.html is the contents, keywords.html the keyword
// index. F1 anywhere in the program opens the page of the active window's context.
class HelpDesk : public QObject {
    Q_OBJECT
public:
    explicit HelpDesk(std::string progDir, QObject *parent = nullptr);

    // The help context number of a window class ("TfmMain" 230 …); 0 when it has none.
    static int contextOf(const QObject *window);
    // The page file of a context from the map; empty when the map does not name it.
    std::string pageOf(int context) const;

    // Each shows the help window on a page. False when the page is missing, after the error
    // message naming its path.
    bool showContext(int context);
    bool showContents();
    bool showKeywords();

    TfmHelp *window() const { return m_window; }
    // Closes the help window, if one is open (the program is ending).
    void closeWindow();
    std::string helpDir() const { return m_dir; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool showPage(const std::string &file);
    void loadMap();
    // A modal window takes all input from the windows outside it: the help window becomes its
    // child while it is open, and a top-level window again when it closes.
    void attachToModal();
    void detachFromModal();
    void placeUnder(QWidget *modal);

    std::string m_dir; // with trailing "/"
    std::map<int, std::string> m_map;
    QPointer<TfmHelp> m_window;
    QPointer<QWidget> m_modal; // the modal window the help window belongs to, if any
};

} // namespace orv
