#include "makeindex/output_delivery.h"

#include <algorithm>
#include <cerrno>

#include "platform/stop_requests.h"

namespace tavlon {

Litter::~Litter()
{
    for (const std::string& file : files_) {
        (void)remove_file(file);
    }
}

namespace {

DeliveryFailure failed(const Delivery& delivery, int error)
{
    return {error, delivery.shown, false};
}

// Hands take the delivery's text as it is to be written, through its
// encoding where it has one, a piece at a time; the first error take
// returns ends it.
template <typename Take>
int for_each_piece(const Delivery& delivery, Take take)
{
    const std::string_view text = delivery.text;
    if (!delivery.encode) {
        return take(text);
    }
    constexpr std::size_t PIECE = std::size_t{1} << 20;
    std::string piece;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.size(), at + PIECE);
        while (end < text.size() && end > at + 1 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
            --end;  // not inside a character
        }
        piece.clear();
        delivery.encode(text.substr(at, end - at), piece);
        if (const int error = take(std::string_view(piece)); error != 0) {
            return error;
        }
        at = end;
    }
    return 0;
}

// The text into fd, which is closed: a write error may only show there. A
// file written over gets room for the text first, so that a full disk
// shows before its old text is touched, and loses what lay past the text.
int write_and_close(int fd, const Delivery& delivery, bool over_file)
{
    std::size_t size = 0;
    if (over_file) {
        (void)for_each_piece(delivery, [&size](std::string_view piece) {
            size += piece.size();
            return 0;
        });
    }
    int error = over_file ? reserve_room(fd, size) : 0;
    if (error == 0) {
        FileSink sink(fd);
        error = for_each_piece(delivery, [&sink](std::string_view piece) {
            return sink.write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
        });
    }
    if (error == 0 && over_file) {
        error = cut_file(fd, size);
    }
    const int close_error = close_file(fd);
    return error != 0 ? error : close_error;
}

// The folder of path as the user knows it, the current one by its name.
std::string folder_shown(const std::string& path)
{
    const std::string folder = folder_of(path);
    return folder == "." ? folder_of(absolute_path(name_of(path))) : folder;
}

// No file could be made beside the target. Where its folder refuses one,
// an existing file the user may write is written over, as makeindex does;
// else the folder is the cause to name.
DeliveryFailure no_file_beside(Delivery& delivery, int error)
{
    if (error != EACCES && error != EPERM && error != EROFS) {
        return failed(delivery, error);
    }
    const std::string& path = delivery.target.path;
    if (!is_regular_file(path) || may_write(path) != 0) {
        return {error, folder_shown(path), false};
    }
    delivery.target.in_place = true;
    delivery.target.over_file = true;
    delivery.folder_closed = true;
    return {};
}

// Into a new file beside the delivery's target, added to litter, with the
// mode and owner of the file it replaces.
DeliveryFailure write_beside(Delivery& delivery, Litter& litter)
{
    int fd = -1;
    const PathResult created = create_file_beside(delivery.target.path, fd);
    if (created.error != 0) {
        return no_file_beside(delivery, created.error);
    }
    litter.add_file(created.path);
    if (const int error = keep_owner_and_mode(fd, delivery.target.path); error != 0) {
        (void)close_file(fd);
        return failed(delivery, error);
    }
    if (const int error = write_and_close(fd, delivery, false); error != 0) {
        return failed(delivery, error);
    }
    delivery.made = created.path;
    return {};
}

// Into a device, a pipe, standard output or a file written over, where it
// stands.
DeliveryFailure write_in_place(const Delivery& delivery)
{
    const OpenResult output = delivery.standard_output ? open_standard_output() : open_in_place(delivery.target.path);
    if (output.status != OpenStatus::ok) {
        return failed(delivery, output.error);
    }
    const int error = write_and_close(output.fd, delivery, delivery.target.over_file);
    return error == 0 ? DeliveryFailure{} : failed(delivery, error);
}

// What killed runs left in the folders just written to, each looked at once.
void remove_abandoned_beside(const std::vector<Delivery>& deliveries)
{
    std::vector<std::string> folders;
    for (const Delivery& delivery : deliveries) {
        const std::string folder = folder_of(delivery.target.path);
        if (!delivery.target.in_place && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
            remove_abandoned_files(folder);
        }
    }
}

}  // namespace

DeliveryFailure stage(Delivery& delivery, Litter& litter)
{
    if (delivery.staged) {
        return {};
    }
    delivery.staged = true;
    return delivery.target.in_place ? DeliveryFailure{} : write_beside(delivery, litter);
}

DeliveryFailure deliver(std::vector<Delivery>& deliveries, Litter& litter)
{
    for (Delivery& delivery : deliveries) {
        if (DeliveryFailure failure = stage(delivery, litter); failure.error != 0) {
            return failure;
        }
    }
    if (stop_requested() != 0) {
        return {0, {}, true};
    }
    for (const Delivery& delivery : deliveries) {
        if (delivery.target.in_place) {
            if (DeliveryFailure failure = write_in_place(delivery); failure.error != 0) {
                return failure;
            }
        }
    }
    for (const Delivery& delivery : deliveries) {
        if (!delivery.target.in_place) {
            if (const int error = replace_file(delivery.made, delivery.target.path); error != 0) {
                return failed(delivery, error);
            }
        }
    }
    litter.keep_files();
    remove_abandoned_beside(deliveries);
    return {};
}

}  // namespace tavlon
