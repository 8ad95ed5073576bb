/*
 * Lists the client windows on an X display and asks a chosen one to close, over a private
 * connection that the constructor opens and the destructor closes. The ids that windows() gives
 * out are X window ids, and requestClose() takes them back as they are. Both calls return
 * empty-handed when the connection failed to open. Both also hold an ErrorTrap while they talk to
 * the server, so a window that disappears midway shows up as a failed read.
 */
#include "platform/WindowList.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {
namespace {

// Windows may vanish between listing and reading them; Xlib's default handler would end the program.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Xlib keeps one error handler for the whole process, not one per connection, so the previous one
// is put back as soon as the scope ends.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* d) : m_display(d) { m_old = XSetErrorHandler(ignoreErrors); }
    ~ErrorTrap()
    {
        // Errors arrive later than the requests that caused them. The round trip collects those
        // still on their way while ignoreErrors is installed; restoring first would pass them to
        // the old handler.
        XSync(m_display, False);
        XSetErrorHandler(m_old);
    }

private:
    Display* m_display;
    int (*m_old)(Display*, XErrorEvent*);
};

bool hasProperty(Display* d, Window w, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 fetches no value, only the property's type. The call succeeds for a missing
    // property too and then reports type None, hence both tests below.
    const int status = XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &type, &format, &count,
                                          &after, &data);
    if (data) XFree(data);
    return status == Success && type != None;
}

// Below a window manager's frame, the client is the descendant that carries WM_STATE.
Window findClient(Display* d, Window w, Atom wmState, int depth)
{
    if (hasProperty(d, w, wmState)) return w;
    // The window itself is tested before the depth, so with a root child at depth 0, windows down
    // to depth 5 are looked at, but the children of one at depth 5 are not.
    if (depth > 4) return None;
    Window root = None, parent = None, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return None;
    Window found = None;
    for (unsigned int i = 0; i < n && found == None; ++i) found = findClient(d, children[i], wmState, depth + 1);
    if (children) XFree(children);
    return found;
}

// The length is counted in 32-bit units: 4096 allows 16384 bytes, and a longer text is cut there.
// A property of another type leaves the result empty.
QString utf8Property(Display* d, Window w, Atom property, Atom utf8)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString out;
    if (XGetWindowProperty(d, w, property, 0, 4096, False, utf8, &type, &format, &count, &after, &data) == Success &&
        type == utf8 && format == 8 && data)
        out = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data) XFree(data);
    return out;
}

QString textProperty(Display* d, Window w)
{
    XTextProperty prop{};
    if (!XGetWMName(d, w, &prop) || !prop.value) return {};
    QString out;
    char** list = nullptr;
    int n = 0;
    // Negative results are errors, while a positive one counts characters that could not be
    // converted, so a partly converted name is still accepted. Only the first string of the list
    // is used.
    if (Xutf8TextPropertyToTextList(d, &prop, &list, &n) >= Success && list && n > 0)
        out = QString::fromUtf8(list[0]);
    else if (prop.encoding == XA_STRING)
        out = QString::fromLatin1(reinterpret_cast<const char*>(prop.value), int(prop.nitems));
    if (list) XFreeStringList(list);
    XFree(prop.value);
    return out;
}

QString windowClass(Display* d, Window w)
{
    // Xlib allocates the two strings separately, so both are freed although only the class is
    // returned.
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint)) return {};
    const QString out = hint.res_class ? QString::fromLocal8Bit(hint.res_class) : QString();
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return out;
}

} // namespace

X11WindowList::X11WindowList(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    m_display = XOpenDisplay(display.isEmpty() ? nullptr : name.constData());
}

X11WindowList::~X11WindowList()
{
    if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

std::vector<TopLevelWindow> X11WindowList::windows()
{
    std::vector<TopLevelWindow> out;
    auto* d = static_cast<Display*>(m_display);
    if (!d) return out;
    ErrorTrap trap(d);
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Window root = None, parent = None, *children = nullptr;
    unsigned int n = 0;
    // The children come in stacking order, bottom-most first, and the result keeps that order.
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return out;
    for (unsigned int i = 0; i < n; ++i) {
        Window client = findClient(d, children[i], wmState, 0);
        if (client == None) {
            // Without a window manager nobody sets WM_STATE: the shown children of the root are the clients.
            XWindowAttributes attrs{};
            if (!XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable) continue;
            client = children[i];
        }
        TopLevelWindow info;
        info.id = client;
        info.title = utf8Property(d, client, netName, utf8);
        if (info.title.isEmpty()) info.title = textProperty(d, client);
        info.wmClass = windowClass(d, client);
        out.push_back(info);
    }
    if (children) XFree(children);
    return out;
}

bool X11WindowList::requestClose(quint64 id)
{
    auto* d = static_cast<Display*>(m_display);
    if (!d) return false;
    ErrorTrap trap(d);
    const Window w = Window(id);
    const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    Atom* protocols = nullptr;
    int count = 0;
    bool takesIt = false;
    // This fails for a window that is gone or has no protocol list; takesIt then stays false and
    // nothing is sent.
    if (XGetWMProtocols(d, w, &protocols, &count)) {
        for (int i = 0; i < count; ++i) takesIt = takesIt || protocols[i] == deleteWindow;
        XFree(protocols);
    }
    if (!takesIt) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    // Format 32 makes the receiver read the data as longs, with the protocol atom first and the
    // timestamp second.
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(deleteWindow);
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. True means
    // that the request was sent, not that the window has closed.
    const bool sent = XSendEvent(d, w, False, NoEventMask, &ev) != 0;
    XFlush(d);
    return sent;
}

} // namespace platform
