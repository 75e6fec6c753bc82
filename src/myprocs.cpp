// SPDX-License-Identifier: GPL-3.0-or-later
// The picture buttons (myicon), running a dialog over what the screen shows,
// the game's dialog procedures and the key field of the settings.
#include "myprocs.h"

#include "assets.h"
#include "button_hold.h"
#include "gamepad.h"
#include "library_timers.h"
#include "wakeup.h"


#include <cstdio>

namespace {

constexpr int BEVEL_RINGS = 4;
constexpr int LABEL_TOP = 5;
constexpr int LABEL_ONLY_GREY = 221;  // the face of a button shown by its label alone

// Tiles `pat` over `bm` from (left, top), which lie at most one tile
// outside the picture's top-left corner.
void tile(BITMAP* bm, BITMAP* pat, int left, int top) {
    for (int row = top; row < bm->h; row += pat->h)
        for (int col = left; col < bm->w; col += pat->w)
            blit(pat, bm, 0, 0, col, row, pat->w, pat->h);
}

// Applies `change` to the pixels of one ring's edges.  The side edges stop
// one pixel short of the top and bottom rows, so no pixel changes twice.
template <typename Change>
void for_ring_edges(BITMAP* bm, int i, Change change) {
    const int right = bm->w - i - 1, bottom = bm->h - i - 1;
    for (int x = i; x <= right; x++) {
        change(x, i, true);
        change(x, bottom, false);
    }
    for (int y = i + 1; y <= bottom - 1; y++) {
        change(i, y, true);
        change(right, y, false);
    }
}

// Hue, saturation and value of a pixel, and back.
struct hsv {
    float h, s, v;
};

hsv read_hsv(BITMAP* bm, int x, int y) {
    const int c = getpixel(bm, x, y);
    hsv p;
    rgb_to_hsv(getr(c), getg(c), getb(c), &p.h, &p.s, &p.v);
    return p;
}

void write_hsv(BITMAP* bm, int x, int y, hsv p) {
    int r, g, b;
    hsv_to_rgb(p.h, p.s, p.v, &r, &g, &b);
    putpixel(bm, x, y, makecol(r, g, b));
}

}  // namespace

void myicon::change_value(BITMAP* bm, int x, int y, int val) {
    hsv p = read_hsv(bm, x, y);
    if (val >= 0)
        p.v = p.v + (1 - p.v) * val / 5;
    else
        p.v = p.v * (val + 5) / 5;
    write_hsv(bm, x, y, p);
}

void myicon::change_contrast(BITMAP* bm, int x, int y, float rat) {
    hsv p = read_hsv(bm, x, y);
    p.v = (p.v - 0.5f) * rat + 0.5f;
    if (p.v > 1) p.v = 1;
    if (p.v < 0) p.v = 0;
    write_hsv(bm, x, y, p);
}

myicon::myicon(BITMAP* pat, const char* txt, int x, int y, picture_maker make)
    : bm1(make(x, y)), bm0(make(x, y)), bmx(make(x, y)), label_(txt) {
    if (bm1 && bm0 && bmx)
        draw_pictures(pat, x, y);
    else
        destroy_pictures();  // all or none: a button never shows half its pictures
}

myicon::~myicon() { destroy_pictures(); }

void myicon::destroy_pictures() {
    for (BITMAP** bm : {&bm1, &bm0, &bmx}) {
        if (*bm) destroy_bitmap(*bm);
        *bm = nullptr;
    }
}

void myicon::draw_pictures(BITMAP* pat, int x, int y) {
    // Random offsets: no two buttons show the same part of the pattern.
    const int left = -(rand() % 20);
    const int top = -(rand() % 15);
    tile(bm1, pat, left, top);
    tile(bmx, pat, left, top);
    // The pressed picture's grid lies one pixel right and down; starting a
    // tile earlier covers the row and column that the shift leaves bare.
    tile(bm0, pat, left + 1 - pat->w, top + 1 - pat->h);

    for (int i = 0; i < BEVEL_RINGS; i++) {
        // Raised: light top and left, dark bottom and right, fading inwards.
        for_ring_edges(bm1, i, [&](int px, int py, bool light) {
            change_value(bm1, px, py, light ? 3 - i : i - 3);
        });
        // Sunk: a shadow along the top and left only.
        const int shadow = i < BEVEL_RINGS - 1 ? -2 : -1;
        for_ring_edges(bm0, i, [&](int px, int py, bool light) {
            if (light) change_value(bm0, px, py, shadow);
        });
    }

    const char* txt = label_.c_str();
    textout_centre_ex(bm1, font, txt, x / 2, LABEL_TOP, -1, -1);
    textout_centre_ex(bmx, font, txt, x / 2, LABEL_TOP, -1, -1);
    textout_centre_ex(bm0, font, txt, x / 2 + 1, LABEL_TOP + 1, -1, -1);

    for (int px = 0; px < x; px++)
        for (int py = 0; py < y; py++) change_contrast(bmx, px, py, 0.5f);
}

void show_button(DIALOG& entry, const myicon& button) {
    if (button.has_pictures()) {
        entry.proc = d_icon_proc;
        entry.dp = button.bm1;
        entry.dp2 = button.bm0;
        entry.dp3 = button.bmx;
        return;
    }
    entry.proc = d_button_proc;
    entry.fg = makecol(0, 0, 0);
    entry.bg = makecol(LABEL_ONLY_GREY, LABEL_ONLY_GREY, LABEL_ONLY_GREY);
    entry.dp = const_cast<char*>(button.label().c_str());  // d_button_proc only reads it
    entry.dp2 = nullptr;
    entry.dp3 = nullptr;
}

// ---------------------------------------------------------------------------
// The mouse buttons held for the dialogs.

namespace {

// Made as the program loads, on the thread that goes on to run main and
// every dialog: its reads are the ones that count.  It outlives the hooks,
// so that a change Allegro's input thread is recording as they are taken
// away still has somewhere to go.
button_hold dialog_buttons;

// Allegro's mouse code calls it on its input thread after every change,
// with mouse_b already the new state.
void my_mouse_changed(int) {
    dialog_buttons.record(mouse_b);
    library_timers::button_changed();
}

// What the dialogs read for the buttons (gui_mouse_b): Allegro's own reader,
// through the hold.
int my_held_mouse_b() {
    if (mouse_needs_poll()) poll_mouse();
    return dialog_buttons.read(mouse_b);
}

}  // namespace

taps_held::taps_held() : callback_before_(mouse_callback), reader_before_(gui_mouse_b) {
    dialog_buttons.start_afresh(mouse_b);
    mouse_callback = my_mouse_changed;
    gui_mouse_b = my_held_mouse_b;
}

taps_held::~taps_held() {
    gui_mouse_b = reader_before_;
    mouse_callback = callback_before_;
}

// ---------------------------------------------------------------------------
// Running dialogs.

namespace {

// Where the game last showed the pointer.  Allegro's own dialogs (alert)
// put back what they found, so this is where it is shown.
BITMAP* pointer_bitmap = nullptr;

}  // namespace

void show_pointer_on(BITMAP* where) {
    pointer_bitmap = where;
    library_timers::show_pointer(where);
}

namespace {

// Shows the pointer while it lives, then leaves it as it found it.  Every
// dialog and box shows the pointer; what runs between them (a level) has
// none, so that the background Allegro's pointer saved on one screen is
// never put back on another.
class pointer_shown {
public:
    pointer_shown() : before_(pointer_bitmap) { show_pointer_on(screen); }
    ~pointer_shown() {
        if (before_ != screen) show_pointer_on(before_);
    }
    pointer_shown(const pointer_shown&) = delete;
    pointer_shown& operator=(const pointer_shown&) = delete;

private:
    BITMAP* before_;
};

bool is_key_field(const DIALOG& entry) { return entry.proc == d_keysetting_proc; }

// One pass of the dialog loop: the held buttons count their reads by pass.
bool next_pass(DIALOG_PLAYER* player) {
    dialog_buttons.pass_begins();
    return update_dialog(player);
}

}  // namespace

int run_dialog(DIALOG* dialog, int focus_obj) {
    const pointer_shown pointer;
    dialog_buttons.start_afresh(mouse_b);
    DIALOG_PLAYER* player = library_timers::start_dialog(dialog, focus_obj);
    const gamepad::in_dialog pad_moves_the_focus(player, is_key_field);
    // A pass reads one key: with more waiting (a key held, a burst) the
    // next pass comes at once, unless the dialog is waiting to tell a
    // double click, when it reads none.
    while (next_pass(player))
        if (!keypressed() || library_timers::double_click_may_be_under_way())
            wakeup::sleep_until(library_timers::next_look());
    return shutdown_dialog(player);
}

int run_popup_dialog(DIALOG* dialog, int focus_obj) {
    // What lies under the dialog's first entry comes back when it closes.
    BITMAP* under = create_bitmap(dialog->w, dialog->h);
    if (under) {
        scare_mouse_area(dialog->x, dialog->y, dialog->w, dialog->h);
        blit(screen, under, dialog->x, dialog->y, 0, 0, dialog->w, dialog->h);
        unscare_mouse();
    }
    const int result = run_dialog(dialog, focus_obj);
    if (under) {
        scare_mouse_area(dialog->x, dialog->y, dialog->w, dialog->h);
        blit(under, screen, 0, 0, dialog->x, dialog->y, dialog->w, dialog->h);
        unscare_mouse();
        destroy_bitmap(under);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Dialog procedures.

namespace {

// Selects a palette without waiting for the vertical retrace.
void use_palette_now(const RGB* pal) { set_palette_range(pal, 0, PAL_SIZE - 1, FALSE); }

}  // namespace

int d_mytextbox_proc(int msg, DIALOG* d, int c) {
    // Only drawing needs the font and palette.  The dialog manager sends an
    // idle message many times a second, and changing the palette (which
    // rebuilds Allegro's colour tables) on each of them would cost about a
    // point of a core on a screen left open.
    if (msg != MSG_DRAW) return d_ctext_proc(msg, d, c);
    PALETTE saved;
    FONT* saved_font = font;
    font = asset::font(asset::TEXT_FONT);
    get_palette(saved);
    use_palette_now(asset::palette(asset::TEXT_PALETTE));
    const int result = d_ctext_proc(msg, d, c);
    font = saved_font;
    use_palette_now(saved);
    return result;
}

int d_mybitmap_proc(int msg, DIALOG* d, int c) {
    if (msg != MSG_DRAW) return d_bitmap_proc(msg, d, c);
    set_alpha_blender();
    draw_trans_sprite(screen, static_cast<BITMAP*>(d->dp), d->x, d->y);
    return D_O_K;
}

int panel_light(int fg) {
    const int r = getr(fg), g = getg(fg), b = getb(fg);
    return makecol(r + (255 - r) / 2, g + (255 - g) / 2, b + (255 - b) / 2);
}

int panel_dark(int fg) { return makecol(getr(fg) / 2, getg(fg) / 2, getb(fg) / 2); }

int d_mybox_proc(int msg, DIALOG* d, int) {
    if (msg != MSG_DRAW) return D_O_K;
    const int left = d->x, top = d->y, right = d->x + d->w - 1, bottom = d->y + d->h - 1;
    const int hicol = panel_light(d->fg), locol = panel_dark(d->fg);
    rectfill(screen, left, top, right, bottom, d->fg);
    // A raised outer edge, and two pixels inside it an engraved groove;
    // later lines cover earlier ones where they cross.
    hline(screen, left, top, right, hicol);
    hline(screen, left + 3, bottom - 2, right - 2, hicol);
    vline(screen, left, top, bottom, hicol);
    vline(screen, right - 2, top + 3, bottom - 2, hicol);
    hline(screen, left + 2, top + 2, right - 3, locol);
    hline(screen, left + 1, bottom, right, locol);
    vline(screen, left + 2, top + 2, bottom - 3, locol);
    vline(screen, right, top, bottom, locol);
    return D_O_K;
}

int d_myfill_proc(int msg, DIALOG* d, int) {
    if (msg != MSG_DRAW) return D_O_K;
    BITMAP* pat = static_cast<BITMAP*>(d->dp);
    int cl, ct, cr, cb;
    const int clipping = get_clip_state(screen);
    get_clip_rect(screen, &cl, &ct, &cr, &cb);
    set_clip_rect(screen, d->x, d->y, d->x + d->w - 1, d->y + d->h - 1);
    set_clip_state(screen, 1);
    const int left = -(rand() % 20);
    const int top = -(rand() % 15);
    for (int row = top; row < d->h; row += pat->h)
        for (int col = left; col < d->w; col += pat->w)
            blit(pat, screen, 0, 0, d->x + col, d->y + row, pat->w, pat->h);
    set_clip_rect(screen, cl, ct, cr, cb);
    set_clip_state(screen, clipping);
    return D_O_K;
}

// ---------------------------------------------------------------------------
// The key field.

const char* key_name(int scancode) {
    if (scancode > 0 && scancode < KEY_MAX) return scancode_to_name(scancode);
    static char unknown[32];
    std::snprintf(unknown, sizeof unknown, "KEY %d", scancode);
    return unknown;
}

namespace {

struct key_field_colours {
    int fill, light, dark;
};

key_field_colours key_field_look(bool focused) {
    if (focused)
        return {makecol(240, 240, 240), makecol(255, 245, 255), makecol(240, 180, 180)};
    return {makecol(220, 220, 220), makecol(245, 245, 245), makecol(200, 200, 200)};
}

bool pointer_on(const DIALOG& d) {
    const int x = gui_mouse_x(), y = gui_mouse_y();
    return x >= d.x && y >= d.y && x < d.x + d.w && y < d.y + d.h;
}

void draw_key_field(DIALOG* d) {
    const key_field_colours look = key_field_look(d->flags & D_GOTFOCUS);
    const int x = d->x, y = d->y, w = d->w, h = d->h;
    rectfill(screen, x, y, x + w, y + h, look.fill);
    hline(screen, x, y, x + w - 1, look.dark);
    vline(screen, x, y, y + h - 1, look.dark);
    hline(screen, x + 1, y + h, x + w, look.light);
    vline(screen, x + w, y + 1, y + h, look.light);
    set_palette(asset::palette(asset::KEY_PALETTE));
    textout_centre_ex(screen, asset::font(asset::SMALL_FONT), key_name(d->d1), x + w / 2, y + 5,
                      -1, -1);
}

}  // namespace

int d_keysetting_proc(int msg, DIALOG* d, int c) {
    switch (msg) {
    case MSG_DRAW:
        draw_key_field(d);
        return D_O_K;
    case MSG_CHAR:
        // A press without a scancode is no key of the keyboard (the close
        // button queues such Esc presses): it goes on to close the dialog.
        if ((c >> 8) == 0) return D_O_K;
        d->d1 = c >> 8;
        d->flags |= D_DIRTY;
        return D_USED_CHAR;
    case MSG_WANTFOCUS:
        // Only a click on it gives it the focus: Tab and the arrows pass it
        // by.  The pointer is asked first: Allegro also offers the focus to
        // the object the pointer was on at the last pass, and a field the
        // pointer has just left must not take a read of the buttons (a held
        // tap's press) meant for what it is on now.
        return pointer_on(*d) && gui_mouse_b() ? D_WANTFOCUS : D_O_K;
    case MSG_LOSTFOCUS:
        return D_WANTFOCUS;
    default:
        return D_O_K;
    }
}
