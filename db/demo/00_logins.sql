-- The demo logins: the login the host uses on the demo database (the setting kovar.app_user,
-- joao unless the loader names another) and maria, ana, carlos and pedro. They are members of
-- kovar_user without inheriting it, as every login of the suite is. They get no password: the
-- private cluster trusts its socket, and on a shared server an administrator gives a demo login a
-- password (psql's \password) only if it is to be used there.

do $$
declare
  v_login text;
begin
  foreach v_login in array array[lower(current_setting('kovar.app_user')), 'maria', 'ana', 'carlos', 'pedro']
  loop
    if not exists (select 1 from pg_roles where rolname = v_login) then
      execute format('create role %I login noinherit nosuperuser nocreatedb nocreaterole', v_login);
    else
      execute format('alter role %I login noinherit', v_login);
    end if;
    -- From PostgreSQL 16 on, inheriting is a property of each grant (NOINHERIT no longer decides).
    if current_setting('server_version_num')::integer >= 160000 then
      execute format('grant kovar_user to %I with inherit false', v_login);
    elsif not pg_has_role(v_login, 'kovar_user', 'MEMBER') then
      execute format('grant kovar_user to %I', v_login);
    end if;
    -- A login sends the role password as a bound value; a server that logs its statements must
    -- not write the values beside them, not even those of a failed call.
    execute format('alter role %I set log_parameter_max_length = 0', v_login);
    execute format('alter role %I set log_parameter_max_length_on_error = 0', v_login);
  end loop;
end;
$$;
