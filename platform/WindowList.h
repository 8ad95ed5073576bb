#pragma once
// The desktop's top-level windows, to find a running program by its window and ask it to close. On X11
// a close request is the WM_DELETE_WINDOW message a window manager's close box sends: the program
// decides itself (it may ask to save, or refuse); a client is never killed.
#include <QString>
#include <vector>

namespace platform {

struct TopLevelWindow {
    quint64 id = 0;
    QString title;    // _NET_WM_NAME (UTF-8), else WM_NAME
    QString wmClass;  // the class part of WM_CLASS (a Qt program's application name)
};

class WindowList {
public:
    virtual ~WindowList() = default;
    // False when the display could not be reached: nothing can be said about running programs.
    virtual bool available() const = 0;
    virtual std::vector<TopLevelWindow> windows() = 0;
    // Sends the close request; false when the window is gone or does not take close requests.
    virtual bool requestClose(quint64 id) = 0;
};

// Xlib over its own connection: to the display given, else to $DISPLAY (the one Qt's xcb platform uses).
class X11WindowList : public WindowList {
public:
    explicit X11WindowList(const QString& display = {});
    ~X11WindowList() override;
    X11WindowList(const X11WindowList&) = delete;
    X11WindowList& operator=(const X11WindowList&) = delete;

    bool available() const override { return m_display != nullptr; }
    std::vector<TopLevelWindow> windows() override;
    bool requestClose(quint64 id) override;

private:
    void* m_display = nullptr; // Display*, kept out of this header so Xlib's macros stay out of callers
};

// For tests: a list of windows; a close request removes the window unless it refuses.
class FakeWindowList : public WindowList {
public:
    struct Window {
        TopLevelWindow info;
        bool refusesClose = false;
    };
    std::vector<Window> list;
    std::vector<quint64> closeRequests;
    bool isAvailable = true;

    quint64 add(const QString& title, const QString& wmClass = {}, bool refusesClose = false)
    {
        const quint64 id = ++m_next;
        list.push_back({{id, title, wmClass}, refusesClose});
        return id;
    }
    bool available() const override { return isAvailable; }
    std::vector<TopLevelWindow> windows() override
    {
        std::vector<TopLevelWindow> out;
        for (const Window& w : list) out.push_back(w.info);
        return out;
    }
    bool requestClose(quint64 id) override
    {
        closeRequests.push_back(id);
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->info.id == id) {
                if (!it->refusesClose) list.erase(it);
                return true;
            }
        return false;
    }

private:
    quint64 m_next = 0x100;
};

} // namespace platform
