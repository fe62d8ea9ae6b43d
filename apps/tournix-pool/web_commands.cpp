// tournix-pool serve and page: the pool's web site, live over HTTP(S) or
// written once as static files.
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "apps/tournix-pool/pool_command.h"
#include "pool/outlook_input.h"
#include "web/endings_page.h"
#include "pool/pool_write.h"
#include "web/pool_loader.h"
#include "web/pool_watch.h"
#include "web/prize_columns.h"
#include "web/server.h"

namespace {

// Publishes the pool's web pages, either live or once as files. RunServe answers requests with the
// view a PoolWatcher currently holds, until the server stops; RunPage computes the outlook, loads
// a view, joins the two and writes the pages into a directory. The order in RunPage limits peak
// memory, so its steps cannot be swapped freely. The two Add functions only register options and
// leave a closure in the context, which shares ownership of the options.
struct ServeOptions {
  web::ServerOptions server;
  std::string close;  // --close "YYYY-MM-DD HH:MM", local time
  OutlookOptions outlook;
};

// The options are not const because the server's own settings are completed here from the context
// and the other options before RunServer gets them.
int RunServe(const CommandContext& context, ServeOptions& options) {
  web::ServerOptions& server = options.server;
  // An empty directory means the current one; the server is given "." for it, while the watcher
  // below gets the empty string as it stands.
  server.pool_dir = context.dir.empty() ? "." : context.dir;
  if (!options.close.empty()) {
    // Parsed before the server starts, so a mistyped time is refused at once instead of leaving
    // entries open past the intended hour.
    server.close_at = web::ParseCloseTime(options.close);
    if (!server.close_at) {
      Complain("--close \"" + options.close + "\": not a time of the form \"2027-03-19 12:00\"");
      return kExitUsage;
    }
  }
  server.log = [](const std::string& text) { Complain(text); };
  server.outlook_threads = options.outlook.threads;
  web::PoolWatcher watcher(context.dir, options.outlook);
  // The lambda holds the watcher by reference, so it must not be called once RunServe has
  // returned.
  const web::ServeResult result = web::RunServer(server, [&watcher] { return watcher.Current(); });
  switch (result.status) {
    case web::ServeResult::Status::kNotStarted: Complain(result.error); return kExitUsage;
    // A signal is the ordinary way to end the server, so it is mentioned but counts as success.
    case web::ServeResult::Status::kSignalled: Complain("stopped by a signal"); return kExitOk;
    case web::ServeResult::Status::kStopped: break;
  }
  return kExitOk;
}

// The outlook of `page` on every core but a large pool's: its threads'
// tallies stay within this, so that the whole run fits in 300 MB on
// 100,000 entries.
constexpr size_t kPageTallyMemory = size_t{128} << 20;

struct PageOptions {
  std::string out_dir;
  bool entry_pages = false;  // --entry-pages
  OutlookOptions outlook;
};

int RunPage(const CommandContext& context, const PageOptions& options) {
  const std::string& out_dir = options.out_dir;
  const OutlookOptions& outlook = options.outlook;
  // The outlook first and the view after it, so that the engine's memory
  // and every entry of the view are never held at once.
  SettlePoolForReading(context.dir);
  OutlookResult result;
  // Stays empty only when the outlook was computed; the view is filled or given this reason
  // accordingly.
  std::string reason;
  std::vector<std::string> team_names;
  {
    OutlookInput input = ReadOutlookInput(context.dir, ReadPoolBasics(context.dir));
    // A copy, since the settings below belong to this run and the caller's options are const.
    OutlookOptions run = outlook;
    run.rooting = true;
    // Needs the number of entries, so it comes after the input is read.
    run.place_amounts = web::PoolPlaceAmounts(context.dir, input.pool.entries.size());
    // The cap applies only when the thread count is left to the program: with --threads 8 the
    // tally memory keeps its default.
    if (run.threads == 0) run.tally_memory = kPageTallyMemory;
    if (!input.problem.empty())
      reason = input.problem;
    else if (!ComputeOutlook(input.pool, run, &result, &reason) && reason.empty())
      reason = "the outlook could not be computed";
    // Moved out because the input, with every entry, is destroyed at the end of this block, while
    // FillOutlook still needs the names.
    team_names = std::move(input.pool.team_names);
  }
  // The outlook's threads leave their freed memory in their own arenas:
  // given back before the view takes its share.
  malloc_trim(0);
  std::shared_ptr<web::PoolView> view = web::LoadPoolView(context.dir);
  // Only a view still waiting for its outlook is filled; otherwise it keeps what LoadPoolView gave
  // it, and the result above goes unused.
  if (view->outlook.computing) {
    if (reason.empty()) {
      web::FillOutlook(*view, result, team_names, web::LocalTimeText());
      web::FillEndings(*view, web::ReadEndings(context.dir, static_cast<unsigned>(outlook.threads)));
    } else {
      // A fresh object drops the whole pending state before the reason is set.
      view->outlook = web::Outlook();
      view->outlook.reason = reason;
    }
  }
  // The view has what it needs by now, so the result's memory is given back before the pages are
  // written.
  result = OutlookResult();
  std::error_code made;
  // With an error code this overload does not throw on a file system error, and a directory that
  // already exists is no error, so the pages can be written again into the same place.
  std::filesystem::create_directories(out_dir, made);
  if (made) {
    Complain(out_dir + ": " + made.message());
    return kExitPoolError;
  }
  const std::string error = web::WriteStaticPages(*view, out_dir, options.entry_pages);
  if (!error.empty()) {
    Complain(error);
    return kExitPoolError;
  }
  // The pages say why where the pool cannot be shown; the status says it too.
  if (!view->field_reason.empty() || !view->standings_reason.empty()) {
    Complain(view->field_reason.empty() ? view->standings_reason : view->field_reason);
    return kExitPoolError;
  }
  return kExitOk;
}

}  // namespace

void AddServeCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<ServeOptions>();
  CLI::App* command = app.add_subcommand(
      "serve",
      "the pool's web site: standings, results, every bracket, who can still win, and an "
      "entry form that makes .PIX files for option F");
  command->add_option("--listen", options->server.listen, "ADDR:PORT to listen on")
      ->type_name("ADDR:PORT");
  command
      ->add_option("--passcode-file", options->server.passcode_file,
                   "the file whose first line is the entry form's passcode (required when "
                   "listening beyond loopback)")
      ->type_name("FILE");
  command
      ->add_option("--manager-passcode-file", options->server.manager_passcode_file,
                   "the file whose first line is the pool manager's passcode (readable by its "
                   "owner alone): the manager's pages at /manage, over HTTPS or on loopback")
      ->type_name("FILE");
  command->add_option("--cert", options->server.cert_file, "certificate (PEM): serve HTTPS")
      ->type_name("FILE");
  command->add_option("--key", options->server.key_file, "private key (PEM) of --cert")
      ->type_name("FILE");
  command
      ->add_option("--close", options->close,
                   "when entries close, in the server's local time, \"2027-03-19 12:00\" "
                   "(they close in any case once ROUND1.DAT exists)")
      ->type_name("TIME");
  command
      ->add_option("--host", options->server.hosts,
                   "a host name the site answers to besides loopback, the addresses listened on "
                   "and the machine's own names (repeatable)")
      ->type_name("NAME");
  command->add_option("--threads", options->outlook.threads,
                      "threads of the outlook (default: every core)");
  command->callback([&context, options] {
    // True when exactly one of the two is given: a certificate alone makes it true != false and is
    // refused, while both or neither pass. It sits in the callback because the two can be compared
    // only once all options are parsed.
    if (!options->server.cert_file.empty() != !options->server.key_file.empty()) {
      throw CLI::ValidationError("--cert and --key", "go together");
    }
    context.run = [&context, options] { return RunServe(context, *options); };
  });
}

void AddPageCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<PageOptions>();
  CLI::App* command = app.add_subcommand(
      "page",
      "the pool's web pages as static, self-contained files, for a file share or any "
      "web host");
  command->add_option("--out", options->out_dir, "the directory to write the pages into")
      ->type_name("DIR")
      ->required();
  command->add_flag("--entry-pages", options->entry_pages,
                    "a page of its own for every entry, with the bracket's picture (without it "
                    "each bracket is a table on the page of the brackets list that lists it)");
  // The 128 MiB in this help text is kPageTallyMemory, 128 << 20 or 134,217,728 bytes; change the
  // two together.
  command->add_option("--threads", options->outlook.threads,
                      "threads of the outlook (default: every core, fewer on a large pool so that "
                      "their tallies take at most 128 MiB)");
  command->callback([&context, options] {
    context.run = [&context, options] { return RunPage(context, *options); };
  });
}
