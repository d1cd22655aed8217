/*
 * Writes each delivery's text to its target in three passes: new files beside the ordinary targets
 * first, then devices, pipes or standard output in place, then each new file renamed over its
 * target. A stop request is looked at between the first and second pass, before any target is
 * touched. The caller's Litter holds the new files until keep_files is called after the last
 * rename.
 */
#include "output_delivery.h"

#include "stop_requests.h"

namespace tavlon {

Litter::~Litter()
{
    // Failures to remove are ignored; a destructor has no way to report them.
    for (const std::string& file : files_) {
        (void)remove_file(file);
    }
}

namespace {

DeliveryFailure failed(const Delivery& delivery, int error)
{
    // The third field, false here, is true only in the return for a stop request.
    return {error, delivery.shown, false};
}

// The text into fd, which is closed: a write error may only show there.
int write_and_close(int fd, const std::string& text)
{
    FileSink sink(fd);
    const int error = sink.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    const int close_error = close_file(fd);
    // The descriptor is closed even after a failed write, and the write's error wins over the
    // close's.
    return error != 0 ? error : close_error;
}

// Into a new file beside the delivery's target, added to litter.
DeliveryFailure write_beside(Delivery& delivery, Litter& litter)
{
    int fd = -1;
    const PathResult created = create_file_beside(delivery.target.path, fd);
    if (created.error != 0) {
        return failed(delivery, created.error);
    }
    // Added before writing, so a half-written file is removed as well.
    litter.add_file(created.path);
    if (const int error = write_and_close(fd, delivery.text); error != 0) {
        return failed(delivery, error);
    }
    // Recorded only on success; the rename pass reads it.
    delivery.made = created.path;
    return {};
}

// Into a device, a pipe or standard output, where it stands.
DeliveryFailure write_in_place(const Delivery& delivery)
{
    const OpenResult output = delivery.standard_output ? open_standard_output() : open_in_place(delivery.target.path);
    if (output.status != OpenStatus::ok) {
        return failed(delivery, output.error);
    }
    const int error = write_and_close(output.fd, delivery.text);
    return error == 0 ? DeliveryFailure{} : failed(delivery, error);
}

}  // namespace

DeliveryFailure deliver(std::vector<Delivery>& deliveries, Litter& litter)
{
    for (Delivery& delivery : deliveries) {
        if (!delivery.target.in_place) {
            if (DeliveryFailure failure = write_beside(delivery, litter); failure.error != 0) {
                return failure;
            }
        }
    }
    // Only the new files exist so far, and they are litter.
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
    // Reached only once every rename has succeeded.
    litter.keep_files();
    return {};
}

}  // namespace tavlon
