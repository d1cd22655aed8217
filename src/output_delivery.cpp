#include "output_delivery.h"

#include "stop_requests.h"

namespace tavlon {

Litter::~Litter()
{
    for (const std::string& file : files_) {
        (void)remove_file(file);
    }
    if (!folder_.empty()) {
        remove_folder(folder_);
    }
}

namespace {

DeliveryFailure failed(const Delivery& delivery, int error)
{
    return {error, delivery.shown, false};
}

// Into a new file beside the delivery's target, added to litter.
DeliveryFailure write_beside(Delivery& delivery, Litter& litter)
{
    int fd = -1;
    const PathResult created = create_file_beside(delivery.target.path, fd);
    if (created.error != 0) {
        return failed(delivery, created.error);
    }
    litter.add_file(created.path);
    const OpenResult input = open_for_reading(delivery.from.c_str());
    if (input.status != OpenStatus::ok) {
        (void)close_file(fd);
        return failed(delivery, input.error);
    }
    const FileConversionResult result = convert_descriptors(delivery.conversion, input.fd, fd, delivery.codepage);
    if (result.failed != FileStep::done) {
        return failed(delivery, result.error);
    }
    delivery.made = created.path;
    return {};
}

// Into a device, a pipe or standard output, where it stands.
DeliveryFailure write_in_place(const Delivery& delivery)
{
    const OpenResult input = open_for_reading(delivery.from.c_str());
    if (input.status != OpenStatus::ok) {
        return failed(delivery, input.error);
    }
    const OpenResult output = open_in_place(delivery.target.path);
    if (output.status != OpenStatus::ok) {
        (void)close_file(input.fd);
        return failed(delivery, output.error);
    }
    const FileConversionResult result =
        convert_descriptors(delivery.conversion, input.fd, output.fd, delivery.codepage);
    return result.failed == FileStep::done ? DeliveryFailure{} : failed(delivery, result.error);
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
    return {};
}

}  // namespace tavlon
