// k460 print: documents in, print jobs out.
#include "tools/k460/commands.h"
#include "tools/k460/print_job.h"
#include "tools/k460/raw_job.h"

namespace k460::tool {
namespace {

// Registers `print`. All options land in one PrintOptions, which PrintDocuments receives after
// parsing.
K460_COMMAND("print", "Print documents (page scripts, PNG/PNM images, PDF) through a driver of the suite",
             [](CLI::App& app) -> std::function<int()> {
               // Shared so that the fields CLI11 fills during parsing are still alive in the
               // runner returned below.
               auto o = std::make_shared<PrintOptions>();
               // At least one FILE is required. With --raw, each one is sent unchanged.
               app.add_option("FILE", o->files, "Documents to print (with --raw: files to send unchanged)")->required();
               app.add_option("-P,--printer", o->printer, "Printer name (see k460 printer list)");
               app.add_option("--driver", o->driver,
                              "Print with the suite's printer of this driver (xlgraph, hbgraph, faxgraph)");
               app.add_option("--output", o->output, "Write the job to this file instead of the printer's port");
               app.add_option("--device", o->device,
                              "Print to the network device at ADDRESS[:HTTPPORT] through the host-based driver "
                              "(or the fax driver with --driver faxgraph), "
                              "setting up its monitor, port and printer");
               app.add_option("-n,--copies", o->copies, "Number of copies");
               // One value per -o or --set, as lp takes them: the files after it stay files.
               app.add_option("-o", o->options,
                              "Option NAME=VALUE (media, sides, number-up, ...; see tools/print/README.md), or raw")
                   ->allow_extra_args(false);
               app.add_option("--set", o->fields, "Set a job settings field by name: FIELD=VALUE")
                   ->allow_extra_args(false);
               app.add_flag("-q,--quiet", o->quiet, "No per-page progress");
               app.add_flag("--raw", o->raw,
                            "Send each file unchanged as a job of its own, without the driver (as -o raw)");
               return [o] {
                 // TakeRawOption stands left of the `||`, so it is called on the -o values even
                 // when --raw was given. With `o->raw` first, short-circuiting would skip it
                 // whenever --raw is set.
                 o->raw = TakeRawOption(o->options) || o->raw;
                 return PrintDocuments(*o);
               };
             });

}  // namespace
}  // namespace k460::tool
